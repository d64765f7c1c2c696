// The payment tab as staff see it, in the settings screen built from the route's page: loaded
// when the tab comes into view and again each time it returns, the three cards with their
// chips, rows and buttons, a test sale from the row's button, and the error banner with its
// tooltip. No QML warning, no outside text read as markup. With KPOS_SHOTS_DIR set (run under
// Xvfb with QT_QPA_PLATFORM=xcb) it saves screenshots, light and dark.
#include "core/error/message_center.h"
#include "qt_warnings.h"
#include "visible_items.h"
#include "demo_routes.h"
#include "features/settings/payment_settings_screen_state.h"
#include "features/settings/payment_settings_view.h"
#include "material_theme.h"
#include "plain_text_check.h"
#include "scripted_zvt_terminal.h"
#include "settings_fixture.h"
#include "settings_screen.h"

#include <QJsonObject>
#include <QQuickItem>
#include <QQuickStyle>
#include <QTest>

namespace tst_settings_payment_view {

namespace {
QStringList &warnings = collectedQtWarnings();

QList<bool> enabledOf(QQuickItem *root, const QString &objectName) {
    QList<bool> enabled;
    for (QQuickItem *item : visibleItems(root, objectName))
        enabled.append(item->isEnabled());
    return enabled;
}
} // namespace

class TestSettingsPaymentView : public QObject {
    Q_OBJECT

    struct Screen {
        std::unique_ptr<SettingsFixture> device;
        std::unique_ptr<ScriptedZvtTerminal> terminal;
        std::unique_ptr<ScreenView> view;
        QQuickItem *root = nullptr;
        PaymentSettingsScreenState *payment = nullptr;
        FakeBackend &backend() { return device->env.backend(); }
        void showTab(int index) { root->findChild<QObject *>("settingsTabs")->setProperty("currentIndex", index); }
        int requests(const QString &path) { return backend().requestsTo(path).size(); }
    };

    // "/settings" pushed over the table map of "mitte", in a 1280 × 800 window; Viva.com active
    // with Tap to Pay, hobex at a scripted terminal, Global Payments without a host, the plain
    // ZVT terminal as the demo has it (port 0: not configured).
    Screen open(bool dark) {
        Screen screen;
        screen.device = std::make_unique<SettingsFixture>();
        screen.terminal = std::make_unique<ScriptedZvtTerminal>();
        if (!screen.terminal->start())
            qFatal("no port for the terminal");
        setVivaSettings(screen.backend(), QJsonObject{{"isActive", true}, {"merchantId", "m-1"},
                                                      {"terminalId", "16004711"}, {"mode", "demo"},
                                                      {"tapToPayEnabled", true}});
        setZvtSettings(screen.backend(), "hobex",
                       QJsonObject{{"isActive", true}, {"host", "127.0.0.1"},
                                   {"port", int(screen.terminal->serverPort())}, {"password", "482916"}});
        setZvtSettings(screen.backend(), "global-payments", QJsonObject{{"isActive", true}, {"host", ""}});
        screen.view = showSettingsScreen(screen.device->env.services(), dark);
        screen.root = screen.view->root();
        screen.payment = screen.root->findChild<PaymentSettingsScreenState *>("paymentState");
        return screen;
    }

private slots:
    void initTestCase() {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        installQtWarningCollector();
    }
    void cleanupTestCase() { removeQtWarningCollector(); }
    void init() { warnings.clear(); }

    void paymentTab_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void paymentTab() {
        QFETCH(bool, dark);
        if (dark && ScreenView::shotsDir().isEmpty())
            QSKIP("the dark theme only changes the screenshots");
        Screen screen = open(dark);
        QVERIFY(screen.payment);
        const QString viva = "/api/viva/settings";
        const QString zvt = "/api/zvt/settings";
        QTest::qWait(50);
        QCOMPARE(screen.requests(viva) + screen.requests(zvt), 0); // the printer tab shows first

        screen.showTab(1);
        QTRY_VERIFY(!screen.payment->isLoading());
        QCOMPARE(screen.requests(viva), 1);
        QCOMPARE(screen.requests(zvt), 3);
        QCOMPARE(visibleTexts(screen.root, "cardTitle"),
                 (QStringList{"Viva.com", "ZVT Terminal (hobex / Global Payments / ...)", "SumUp Integration"}));
        QTRY_COMPARE(visibleTexts(screen.root, "chipText"),
                     (QStringList{"aktiv", "aktiv", "nicht konfiguriert", "nicht konfiguriert"}));
        QCOMPARE(visibleTexts(screen.root, "vivaInfoValue"), (QStringList{"demo", "16004711", "aktiviert"}));
        // No Viva.com on this desktop: its payments are booked without a terminal.
        QCOMPARE(visibleTexts(screen.root, "vivaHintText"),
                 QStringList{"Viva.com ist auf diesem Gerät nicht verfügbar; Zahlungen mit Viva.com werden ohne "
                             "Terminal gebucht."});
        QCOMPARE(enabledOf(screen.root, "vivaTest"), QList<bool>{true});
        QCOMPARE(enabledOf(screen.root, "vivaTapToPay"), QList<bool>{true});
        QVERIFY(visibleItems(screen.root, "vivaErrorBanner").isEmpty());
        QCOMPARE(visibleTexts(screen.root, "zvtName"),
                 (QStringList{"hobex (ZVT)", "Global Payments (ZVT)", "ZVT Terminal"}));
        QCOMPARE(visibleTexts(screen.root, "zvtEndpoint"),
                 (QStringList{"127.0.0.1:" + QString::number(screen.terminal->serverPort()), "nicht hinterlegt",
                              "127.0.0.1:0"}));
        QCOMPARE(enabledOf(screen.root, "zvtTest"), (QList<bool>{true, false, false}));
        QCOMPARE(visibleTexts(screen.root, "sumUpStatus"), QStringList{"Nicht angemeldet"});
        QCOMPARE(visibleItems(screen.root, "sumUpLogin").size(), 1);
        screen.view->shot(QStringLiteral("settings-payment-") + (dark ? "dark" : "light"));

        // Away and back: loaded again.
        screen.showTab(2);
        screen.showTab(1);
        QTRY_VERIFY(!screen.payment->isLoading());
        QCOMPARE(screen.requests(viva), 2);
        QCOMPARE(screen.requests(zvt), 6);

        // "Test" on the hobex row runs a sale on its terminal.
        QMetaObject::invokeMethod(visibleItems(screen.root, "zvtTest").first(), "clicked");
        QTRY_COMPARE(screen.device->env.services().messages().message(), QStringLiteral("hobex (ZVT): erfolgreich"));
        QCOMPARE(screen.terminal->receivedCommands().count("06 01"), 1);
        QCOMPARE(markupReadingTexts(screen.view->window().contentItem()), QStringList());
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // The Viva.com settings fail to load: the banner with the client's text (its whole text in
    // the tooltip), no table, no hint, both buttons disabled.
    void vivaBanner() {
        Screen screen = open(false);
        screen.backend().setFault("/api/viva/settings", FakeFault::answering(500));
        screen.showTab(1);
        QTRY_VERIFY(!screen.payment->isLoading());
        QCOMPARE(visibleTexts(screen.root, "chipText").first(), QStringLiteral("offline"));
        QCOMPARE(visibleTexts(screen.root, "vivaErrorTitle"), QStringList{"Server nicht erreichbar"});
        const QString error = screen.payment->viva().value("errorFull").toString();
        QVERIFY(!error.isEmpty());
        QCOMPARE(visibleTexts(screen.root, "vivaErrorText"), QStringList{PaymentSettingsView::errorPreview(error)});
        QObject *tip = screen.root->findChild<QObject *>("vivaErrorTip");
        QVERIFY(tip);
        QCOMPARE(tip->property("delay").toInt(), 250);
        QVERIFY(visibleItems(screen.root, "vivaSettingsTable").isEmpty());
        QVERIFY(visibleItems(screen.root, "vivaHint").isEmpty());
        QCOMPARE(enabledOf(screen.root, "vivaTest"), QList<bool>{false});
        QCOMPARE(enabledOf(screen.root, "vivaTapToPay"), QList<bool>{false});
        screen.view->shot(QStringLiteral("settings-payment-viva-offline-light"));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }
};

} // namespace tst_settings_payment_view

QTEST_MAIN(tst_settings_payment_view::TestSettingsPaymentView)
#include "tst_settings_payment_view.moc"
