// The checkout screen as staff see it, built from the route's page with the app's services and
// without a single QML warning: the demo's Tisch 2 wide and narrow, a seat without a chosen
// method, a special booking, a missing cart, the processing and the success views.
#include "core/providers/shared_preferences_provider.h"
#include "core/routing/app_router.h"
#include "core/routing/route_paths.h"
#include "features/checkout/checkout_screen_state.h"
#include "shared/widgets/screen_state.h"
#include "test_env.h"

#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>


namespace {
QStringList warnings;
QtMessageHandler previousHandler = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings.append(message);
    previousHandler(type, context, message);
}

// A visible item by object name (its parents visible too).
QQuickItem *shown(QQuickItem *item, const QString &name) {
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = shown(child, name))
            return found;
    }
    return nullptr;
}
QString valueOf(QQuickItem *root, const QString &name, const char *key = "text") {
    QQuickItem *item = shown(root, name);
    return item ? item->property(key).toString() : QStringLiteral("<hidden>");
}
// Every visible item of that name.
QList<QQuickItem *> allShown(QQuickItem *item, const QString &name) {
    QList<QQuickItem *> found;
    if (!item || !item->isVisible())
        return found;
    if (item->objectName() == name)
        found.append(item);
    for (QQuickItem *child : item->childItems())
        found += allShown(child, name);
    return found;
}
void click(QQuickItem *root, const QString &name) {
    QQuickItem *item = shown(root, name);
    QVERIFY2(item, qPrintable(name));
    QMetaObject::invokeMethod(item, "clicked");
}
} // namespace

class TestCheckoutScreenView : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> screenObject;
    CheckoutScreenState *state = nullptr;

    QQuickItem *openScreen(const QString &seat, QSize size = {1280, 800}) {
        router = std::make_unique<AppRouter>(RedirectInputs{true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
        router->go(RoutePaths::checkout("mitte", "u", "s", seat));
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        ScreenState::attachServices(*engine, env->services());
        window = std::make_unique<QQuickWindow>();
        window->resize(size);
        QQmlComponent component(engine.get(), QUrl("qrc:/Kelvarion/Pos/features/checkout/CheckoutScreen.qml"));
        if (!component.isReady())
            qFatal("%s", qPrintable(component.errorString()));
        screenObject.reset(component.createWithInitialProperties({{"page", QVariant::fromValue(router->currentPage())}}));
        auto *screen = qobject_cast<QQuickItem *>(screenObject.get());
        screen->setParentItem(window->contentItem());
        screen->setSize(size);
        window->show();
        state = screen->findChild<CheckoutScreenState *>("checkoutState");
        return screen;
    }

    void waitForContent(QQuickItem *screen) {
        QTRY_VERIFY(shown(screen, "paymentArea"));
        QTRY_VERIFY(state->seatRecord().has_value());
    }

    void addCart(const QString &seatId, const QJsonArray &items) {
        QJsonArray carts = env->backend().state().value("carts").toArray();
        carts.append(QJsonObject{{"id", "cart-x"}, {"seatId", seatId}, {"branchId", "/branch/mitte"},
                                 {"status", "checkout"}, {"createdAt", "2026-12-14T17:00:00.000Z"},
                                 {"updatedAt", "2026-12-14T17:00:00.000Z"}, {"items", items}});
        env->backend().state().insert("carts", carts);
    }

private slots:
    void initTestCase() {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        previousHandler = qInstallMessageHandler(collectWarnings);
    }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }
    void init() {
        warnings.clear();
        env = std::make_unique<TestEnv>();
        env->services().sharedPreferences().load();
    }
    void cleanup() {
        QTest::qWait(100); // answers on their way arrive before the services go
        screenObject.reset();
        window.reset();
        engine.reset();
        router.reset();
        env.reset();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void tableTwoWideAndNarrow() {
        QQuickItem *screen = openScreen("t2");
        QVERIFY(shown(screen, "loadingIndicator") || shown(screen, "paymentArea"));
        waitForContent(screen);
        QVERIFY(!shown(screen, "loadingIndicator"));
        QCOMPARE(valueOf(screen, "headerTitle"), QStringLiteral("Kasse"));
        QCOMPARE(valueOf(screen, "headerSubtitle"), QStringLiteral("Kasse"));
        QVERIFY(shown(screen, "backButton"));
        QVERIFY(shown(screen, "wideLayout"));
        QVERIFY(shown(screen, "receiptPreview"));
        QTRY_COMPARE(valueOf(screen, "previewTitle"), QStringLiteral("Tisch 2"));
        QCOMPARE(valueOf(screen, "totalRow", "amount"), QStringLiteral("€73,95"));
        QCOMPARE(valueOf(screen, "paymentLine"), QStringLiteral("Zahlungsart: Bar"));
        QCOMPARE(allShown(screen, "vatRow").size(), 3);
        QCOMPARE(valueOf(screen, "lineNote"), QStringLiteral("ohne Eis"));
        QVERIFY(shown(screen, "paymentChip_pm-bar")->property("selected").toBool());
        QVERIFY(!shown(screen, "paymentChip_pm-karte")->property("selected").toBool());
        QVERIFY(shown(screen, "paymentChip_pm-rechnung")); // disabled methods get a chip too
        QVERIFY(shown(screen, "voucherChip"));
        QVERIFY(!shown(screen, "methodRequiredMark"));
        QVERIFY(!shown(screen, "methodHint"));
        QVERIFY(!shown(screen, "specialBanner"));
        QVERIFY(shown(screen, "printReceiptButton")->isEnabled());
        QVERIFY(shown(screen, "sendButton")->isEnabled());
        QVERIFY(!shown(screen, "submitSpecialButton"));

        // The chip chooses; the preview's payment line follows.
        click(screen, "paymentChip_pm-karte");
        QVERIFY(shown(screen, "paymentChip_pm-karte")->property("selected").toBool());
        QCOMPARE(valueOf(screen, "paymentLine"), QStringLiteral("Zahlungsart: Karte"));
        click(screen, "voucherChip");
        QVERIFY(shown(screen, "voucherChip")->property("selected").toBool());

        // 16 pixels of margin on each side: the content is 800 wide at 832.
        screen->setWidth(832);
        QTRY_COMPARE(shown(screen, "paymentArea")->width(), 800.0);
        QVERIFY(shown(screen, "wideLayout"));
        screen->setWidth(831);
        QTRY_VERIFY(shown(screen, "narrowLayout"));
        QVERIFY(!shown(screen, "wideLayout"));
        QVERIFY(shown(screen, "compactReceiptPreview"));
        QCOMPARE(valueOf(screen, "compactTotalRow", "amount"), QStringLiteral("€73,95"));
        QVERIFY(shown(screen, "compactLine_3"));
        QVERIFY(shown(screen, "bottomPanel"));
        QVERIFY(shown(screen, "printReceiptButton"));
        QVERIFY(!shown(screen, "methodHint"));
    }

    void withoutAMethodTheButtonsWait() {
        QVERIFY(env->services().preferences().setString("last_payment_method_mitte", "pm-gone"));
        QJsonArray methods = env->backend().state().value("paymentMethods").toArray();
        for (qsizetype i = 0; i < methods.size(); ++i) {
            QJsonObject m = methods[i].toObject();
            m.insert("isDefault", false);
            methods.replace(i, m);
        }
        env->backend().state().insert("paymentMethods", methods);
        QQuickItem *screen = openScreen("t2");
        waitForContent(screen);
        QCOMPARE(valueOf(screen, "methodRequiredMark"), QStringLiteral("*"));
        QCOMPARE(valueOf(screen, "methodHint"), QStringLiteral("Bitte wählen Sie eine Zahlungsart"));
        for (const char *name : {"printReceiptButton", "qrButton", "a4Button", "sendButton"})
            QVERIFY2(!shown(screen, name)->isEnabled(), name);
        QVERIFY(!shown(screen, "paymentLine"));
        click(screen, "paymentChip_pm-bar");
        QVERIFY(shown(screen, "printReceiptButton")->isEnabled());
        QVERIFY(!shown(screen, "methodHint"));
    }

    void specialBookingWideAndNarrow() {
        addCart("/seat/special-bruch-mitte",
                QJsonArray{QJsonObject{{"productId", "p-pils"}, {"productName", "Pils vom Fass 0,5 l"},
                                       {"quantity", 1}, {"price", 4.8}, {"tax", 20}}});
        QQuickItem *screen = openScreen("special-bruch-mitte");
        QTRY_VERIFY(shown(screen, "paymentArea"));
        QVERIFY(shown(screen, "specialBanner"));
        QVERIFY(!shown(screen, "paymentMethodGrid"));
        QVERIFY(!shown(screen, "printReceiptButton"));
        QVERIFY(shown(screen, "submitSpecialButton")->isEnabled());
        screen->setWidth(700);
        QTRY_VERIFY(shown(screen, "narrowLayout"));
        QVERIFY(!shown(screen, "specialBanner"));
        QVERIFY(shown(screen, "paymentMethodGrid"));
        QVERIFY(shown(screen, "submitSpecialButton"));
        QVERIFY(!shown(screen, "printReceiptButton"));
    }

    void specialBookingWithoutLines() {
        addCart("/seat/special-bruch-mitte", QJsonArray{});
        QQuickItem *screen = openScreen("special-bruch-mitte");
        QTRY_VERIFY(shown(screen, "paymentArea"));
        QVERIFY(!shown(screen, "submitSpecialButton")->isEnabled());
    }

    void missingCartShowsTheErrorAndWayBack() {
        QQuickItem *screen = openScreen("t1");
        QTRY_VERIFY_WITH_TIMEOUT(shown(screen, "errorView"), 5000);
        QCOMPARE(valueOf(screen, "errorLabel"), QStringLiteral("Kein Warenkorb gefunden"));
        QVERIFY(shown(screen, "backButton"));
        click(screen, "errorBackButton");
        QVERIFY(router->currentLocation().startsWith("/order/mitte/t1?refresh="));
    }

    void processingThenSuccess() {
        QQuickItem *screen = openScreen("t2");
        waitForContent(screen);
        state->setProcessing(true);
        QVERIFY(shown(screen, "processingView"));
        QCOMPARE(valueOf(screen, "processingTitle"), QStringLiteral("Zahlung wird verarbeitet"));
        QVERIFY(!shown(screen, "processingStatus"));
        QVERIFY(!shown(screen, "paymentArea"));
        QVERIFY(!shown(screen, "backButton"));
        QCOMPARE(valueOf(screen, "headerSubtitle"), QStringLiteral("Wird verarbeitet..."));
        state->setProcessing(true, "Rechnung wird erstellt...");
        QCOMPARE(valueOf(screen, "processingStatus"), QStringLiteral("Rechnung wird erstellt..."));

        state->setCheckoutSuccess();
        QVERIFY(shown(screen, "successView"));
        QVERIFY(!shown(screen, "processingView"));
        QVERIFY(!shown(screen, "backButton"));
        QVERIFY(!shown(screen, "headerSubtitle"));
        click(screen, "backToOverviewButton");
        QCOMPARE(router->currentLocation(), QStringLiteral("/map/mitte"));
    }
};

QTEST_MAIN(TestCheckoutScreenView)
#include "tst_checkout_screen_view.moc"
