// The checkout QR screen built from its route with the app's services: the link it shows and
// encodes (tenant of the server address, amount, percent-encoded query values), copy and share,
// "Fertig" back to the map (or the router's error page without a branch), and the desktop share
// dialog.
#include "core/config/api_config.h"
#include "core/config/app_settings.h"
#include "qt_warnings.h"
#include "visible_items.h"
#include "core/error/message_center.h"
#include "core/platform/clipboard.h"
#include "core/platform/share_sheet.h"
#include "shared/widgets/dialog_share_sheet.h"
#include "core/routing/app_router.h"
#include "core/routing/route_paths.h"
#include "features/checkout/checkout_qr_screen_state.h"
#include "core/dialogs/dialog_service.h"
#include "shared/widgets/qr_code_item.h"
#include "shared/widgets/share_dialog_state.h"
#include "recording_clipboard.h"
#include "shared/widgets/screen_state.h"
#include "recording_share_sheet.h"
#include "test_env.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QUrlQuery>

namespace tst_checkout_qr_screen {

namespace {
// Bound by reference, so clear() in init empties the collector's own list and cleanup sees
// whatever Qt warned about in between.
QStringList &warnings = collectedQtWarnings();

} // namespace

// The tests drive the real QML screen by object name and read the results from lists that
// recording services fill. init builds fresh services, openScreen adds router, engine, window and
// screen on top, and cleanup takes them down again and fails the test if a Qt warning was
// collected on the way.
class TestCheckoutQrScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> screenObject;
    // Borrowed from the screen's object tree, so it is valid only while screenObject lives;
    // openScreen sets it anew.
    CheckoutQrScreenState *state = nullptr;
    // The recording services are given pointers to this list and the next one, so cleanup drops
    // env while both still exist.
    QStringList copied;
    QList<QStringList> shared;

    // Call it once per test, after any change to the services or settings: the new router and
    // engine replace those an earlier screen would still be using.
    QQuickItem *openScreen(const QString &location) {
        router = std::make_unique<AppRouter>(RedirectInputs{true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
        router->go(location);
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        // The services go onto the engine before the component is created, so they are in place
        // while the screen's objects are being built.
        ScreenState::attachServices(*engine, env->services());
        window = std::make_unique<QQuickWindow>();
        window->resize(1000, 800);
        QQmlComponent component(engine.get(), QUrl("qrc:/Kelvarion/Pos/features/checkout/CheckoutQrScreen.qml"));
        // A component with QML errors cannot create an object; stopping here prints those errors
        // instead of running on into a null screen.
        if (!component.isReady())
            qFatal("%s", qPrintable(component.errorString()));
        // As an initial property the page is set before the screen's bindings first run, so they
        // find the route from the start.
        screenObject.reset(component.createWithInitialProperties({{"page", QVariant::fromValue(router->currentPage())}}));
        auto *screen = qobject_cast<QQuickItem *>(screenObject.get());
        // The parent item puts the screen into the window's scene but does not pass on ownership;
        // screenObject keeps that.
        screen->setParentItem(window->contentItem());
        screen->setSize({1000, 800});
        window->show();
        state = screen->findChild<CheckoutQrScreenState *>("checkoutQrState");
        return screen;
    }

    // Undoes the link's encoding: the value of "p" is URL-safe Base64 around a JSON object. Text
    // that does not decode to an object gives an empty one, so a broken link shows up as missing
    // keys.
    QJsonObject payloadOf(const QString &link) {
        const QString payload = QUrlQuery(QUrl(link).query()).queryItemValue("p");
        return QJsonDocument::fromJson(QByteArray::fromBase64(payload.toLatin1(), QByteArray::Base64UrlEncoding)).object();
    }

private slots:
    void initTestCase() {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        installQtWarningCollector();
    }
    void cleanupTestCase() { removeQtWarningCollector(); }
    void init() {
        warnings.clear();
        copied.clear();
        shared.clear();
        env = std::make_unique<TestEnv>();
        env->services().useClipboard(std::make_unique<RecordingClipboard>(&copied));
        env->services().useShareSheet(std::make_unique<RecordingShareSheet>(&shared));
    }
    // Users go before what they use: the screen before its window and engine, then the router
    // whose page it was given, and the services last. The warnings are checked at the end so that
    // those raised during teardown count too.
    void cleanup() {
        screenObject.reset();
        window.reset();
        engine.reset();
        router.reset();
        env.reset();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void linkCopyShareDone() {
        env->services().apiConfig().customServerUrl = QStringLiteral("https://meinbetrieb.kasse.test");
        // The hash holds characters with a meaning of their own in a query: left raw, "&" would
        // end the value and "%41" would turn into "A". It must come back unchanged.
        QQuickItem *screen = openScreen(RoutePaths::checkoutQr("mitte", "1001", "a+b&c%41", 10.5));
        QVERIFY(state);
        QVERIFY(state->link().startsWith("https://belege.kasse.test/receipt?p="));
        const QJsonObject payload = payloadOf(state->link());
        QCOMPARE(payload.keys().size(), 5);
        QCOMPARE(payload.value("posBaseUrl").toString(), QStringLiteral("https://meinbetrieb.kasse.test"));
        QCOMPARE(payload.value("invoice").toString(), QStringLiteral("1001"));
        QCOMPARE(payload.value("hash").toString(), QStringLiteral("a+b&c%41"));
        QCOMPARE(payload.value("amount").toDouble(), 10.5);
        QCOMPARE(payload.value("posTenantId").toString(), QStringLiteral("meinbetrieb"));
        QCOMPARE(visibleItem(screen, "invoiceTitle")->property("text").toString(), QStringLiteral("Rechnung 1001"));
        QVERIFY(!visibleItem(screen, "noPortalNotice"));
        QCOMPARE(visibleItem(screen, "linkText")->property("text").toString(), state->link());
        auto *code = qobject_cast<QrCodeItem *>(visibleItem(screen, "qrCode"));
        QVERIFY(code && code->modules() >= 21);
        QCOMPARE(code->width(), 240.0);
        // Encoding the shown link again must give the same module count, which ties the drawn code
        // to the link by size.
        QCOMPARE(QrCodeItem::encode(state->link()).width(), code->modules());

        QMetaObject::invokeMethod(visibleItem(screen, "copyLinkButton"), "clicked");
        QCOMPARE(copied, QStringList{state->link()});
        QCOMPARE(env->services().messages().message(), QStringLiteral("Link kopiert"));
        QMetaObject::invokeMethod(visibleItem(screen, "shareLinkButton"), "clicked");
        QCOMPARE(shared, (QList<QStringList>{{state->link(), "Rechnung 1001"}}));
        QMetaObject::invokeMethod(visibleItem(screen, "doneButton"), "clicked");
        QCOMPARE(router->currentLocation(), QStringLiteral("/map/mitte"));
    }

    // Missing values: empty texts, amount 0.0, no tenant for the development address; "Fertig"
    // without a branch goes to "/map", which the router answers with its error page.
    void missingValues() {
        openScreen("/checkout/qr?amount=abc");
        const QJsonObject payload = payloadOf(state->link());
        QCOMPARE(payload.value("amount").toDouble(), 0.0);
        // isNull() is false for an absent key, so the payload has to carry posTenantId with an
        // explicit null.
        QVERIFY(payload.value("posTenantId").isNull());
        QCOMPARE(payload.value("invoice").toString(), QString());
        state->done();
        QCOMPARE(router->currentLocation(), QStringLiteral("/map"));
        QVERIFY(!router->currentPage()->errorText().isEmpty());
    }

    // Without a receipt portal the link would be relative: no code, no link, no copy or share, but
    // the notice that no portal is set up; "Fertig" still leads back to the map.
    void withoutPortal() {
        // This environment replaces the one from init, and with it the recording services, so both
        // are installed again before the screen opens.
        env = std::make_unique<TestEnv>([](AppSettings &settings) { settings.receiptPortalUrl.clear(); });
        env->services().useClipboard(std::make_unique<RecordingClipboard>(&copied));
        env->services().useShareSheet(std::make_unique<RecordingShareSheet>(&shared));
        QQuickItem *screen = openScreen(RoutePaths::checkoutQr("mitte", "1001", "3f9a2c", 10.5));
        QVERIFY(state && !state->hasPortal());
        QCOMPARE(state->link(), QString());
        QVERIFY(visibleItem(screen, "noPortalNotice"));
        QVERIFY(showsText(screen, "Kein Belegportal eingerichtet"));
        QCOMPARE(visibleValue(screen, "invoiceTitle"), QStringLiteral("Rechnung 1001"));
        for (const char *hidden : {"qrCode", "linkText", "copyLinkButton", "shareLinkButton"})
            QVERIFY2(!visibleItem(screen, hidden), hidden);
        // The buttons are hidden, so the methods are called directly: the state itself has to
        // refuse without a portal.
        state->copyLink();
        state->shareLink();
        QVERIFY(copied.isEmpty() && shared.isEmpty());
        clickVisible(screen, "doneButton");
        QCOMPARE(router->currentLocation(), QStringLiteral("/map/mitte"));
    }

    // The desktop share sheet: the subject as title, the text; "Kopieren" puts it on the clipboard.
    void desktopShareDialog() {
        DialogShareSheet sheet(env->services().dialogs(), [this]() -> Clipboard & { return env->services().clipboard(); });
        bool done = false;
        // The coroutine takes its references as parameters, not captures: the lambda object is
        // gone at the end of this statement, while the coroutine still sets done after co_await.
        // QCoro starts a task at once, so the dialog is already open when the next line looks for
        // it.
        auto run = [](DialogShareSheet &sheet, bool &done) -> QCoro::Task<> {
            co_await sheet.share("https://belege.kasse.test/receipt?p=x", "Rechnung 1001");
            done = true;
        }(sheet, done);
        auto *dialog = qobject_cast<ShareDialogState *>(env->services().dialogs().top());
        QVERIFY(dialog);
        QCOMPARE(dialog->subject(), QStringLiteral("Rechnung 1001"));
        QCOMPARE(dialog->text(), QStringLiteral("https://belege.kasse.test/receipt?p=x"));
        dialog->copy();
        QTRY_VERIFY(done);
        QCOMPARE(copied, QStringList{"https://belege.kasse.test/receipt?p=x"});
    }
};

} // namespace tst_checkout_qr_screen

QTEST_MAIN(tst_checkout_qr_screen::TestCheckoutQrScreen)
#include "tst_checkout_qr_screen.moc"
