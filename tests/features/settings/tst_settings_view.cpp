// The settings screen as staff see it, built from the route's page with the app's services:
// without a single QML warning, its tabs, the way back, the switch that stays put when the
// store refuses it, and the cards of the printer tab. With KPOS_SHOTS_DIR set (run under Xvfb
// with QT_QPA_PLATFORM=xcb) it saves screenshots, light and dark.
#include "features/settings/payment_settings_screen_state.h"
#include "qt_warnings.h"
#include "visible_items.h"
#include "material_theme.h"
#include "plain_text_check.h"
#include "settings_fixture.h"
#include "settings_screen.h"

#include <QQuickItem>
#include <QQuickStyle>
#include <QTest>

namespace tst_settings_view {

namespace {
// A reference to the list collectedQtWarnings() hands out, so init() empties and the tests read
// that same list. A copy would be taken once at program start, before the collector is installed,
// and each check on it would pass whatever QML reported.
QStringList &warnings = collectedQtWarnings();

} // namespace

class TestSettingsView : public QObject {
    Q_OBJECT

    struct Screen {
        // Declared before the view because members are destroyed in reverse order: the view has to
        // go first, as its QML objects use the app services that belong to this fixture.
        std::unique_ptr<SettingsFixture> device;
        std::unique_ptr<ScreenView> view;
        // root and state are borrowed from the view and valid only as long as it lives. Both
        // lookups go by object name, so state stays null when the QML names no such object;
        // showTab() does not check its own lookup either and needs an item called settingsTabs.
        QQuickItem *root = nullptr;
        UnifiedSettingsScreenState *state = nullptr;
        void showTab(int index) { root->findChild<QObject *>("settingsTabs")->setProperty("currentIndex", index); }
    };

    // "/settings" pushed over the table map of "mitte", in a 1280 × 800 window.
    Screen open(const QVariantMap &stored, bool signedIn, bool dark, const QByteArray &queues = {}) {
        Screen screen;
        screen.device = std::make_unique<SettingsFixture>(stored);
        // The queues have to be scripted before the view is built, because the screen lists USB
        // printers on its own while opening. The same holds for the sign-in below: done first, the
        // screen opens with a branch already chosen.
        if (!queues.isEmpty())
            screen.device->runner->respond(QStringLiteral("lpstat"), 0, queues);
        if (signedIn)
            screen.device->signInWithBranch();
        screen.view = showSettingsScreen(screen.device->env.services(), dark);
        screen.root = screen.view->root();
        screen.state = screen.root->findChild<UnifiedSettingsScreenState *>("settingsState");
        return screen;
    }

private slots:
    void initTestCase() {
        // Qt Quick Controls takes its style from the first QML that imports it and ignores later
        // changes, so the style is set once here, before a test loads the screen.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        installQtWarningCollector();
    }
    void cleanupTestCase() { removeQtWarningCollector(); }
    // Qt Test runs this before each data row as well, so a warning from the light row cannot fail
    // the dark one.
    void init() { warnings.clear(); }

    void tabsAndTheWayBack_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void tabsAndTheWayBack() {
        QFETCH(bool, dark);
        // The dark row repeats the same checks and differs only in the pictures, so without a
        // screenshot directory it would cost time and prove nothing new.
        if (dark && ScreenView::shotsDir().isEmpty())
            QSKIP("the dark theme only changes the screenshots");
        const QString theme = dark ? "dark" : "light";
        Screen screen = open({}, true, dark);
        QVERIFY(screen.state);
        QCOMPARE(visibleTexts(screen.root, "screenTitle"), QStringList({"Einstellungen"}));
        // The branch details arrive asynchronously, so this one check waits. Once the box is there
        // its header and values are there too, and the lines below can compare at once. Nothing
        // was stored for this screen, so the backend printer is the default source and the local
        // settings must be hidden.
        QTRY_VERIFY(visibleItem(screen.root, "backendPrinterBox"));
        QCOMPARE(visibleTexts(screen.root, "backendPrinterHeader"),
                 QStringList({"Backend-Drucker (Gasthaus Kelvarion Mitte)"}));
        QCOMPARE(visibleTexts(screen.root, "kvValue"), QStringList({"Bondrucker Theke", "127.0.0.1", "9100", "TM-M30"}));
        QVERIFY(!visibleItem(screen.root, "localSettings"));
        screen.view->shot("settings-printer-backend-" + theme);

        screen.showTab(1);
        QVERIFY(visibleItem(screen.root, "paymentSettings"));
        auto *payment = screen.root->findChild<PaymentSettingsScreenState *>("paymentState");
        QVERIFY(payment);
        QTRY_VERIFY(!payment->isLoading()); // its loads answered before the screen goes
        screen.showTab(2);
        QTRY_COMPARE(visibleTexts(screen.root, "serverText"), QStringList({"Nicht konfiguriert"}));
        // The switch exists only once the stored value has been read; until then the row shows its
        // loading item. Tapping without this wait would look for a switch that is not there yet.
        QTRY_VERIFY(visibleItem(screen.root, "lockAfterCheckoutRowSwitch"));
        QVERIFY(!visibleItem(screen.root, "lockAfterCheckoutLoading"));
        tapVisible(screen.root, "lockAfterCheckoutRowSwitch");
        // The tap has to travel through the store and back before the switch shows it, hence the
        // wait. The stored value is compared separately, since a switch that merely flipped itself
        // would also look checked.
        QTRY_COMPARE(visibleItem(screen.root, "lockAfterCheckoutRowSwitch")->property("checked"), QVariant(true));
        QCOMPARE(screen.device->preferences().getBool("device_lock_after_checkout"), true);
        screen.view->shot("settings-device-" + theme);

        clickVisible(screen.root, "backButton");
        QCOMPARE(screen.view->router().currentLocation(), QStringLiteral("/map/mitte"));
        // Checked last so that it covers the tabs, the tap and the navigation back. The joined
        // list is the failure text, which shows the warnings themselves instead of a bare "not
        // empty".
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // Qt Test finds the data function by its name, so each themed test needs one of its own; all
    // of them hand on to the same light and dark rows.
    void localNetworkPrinter_data() { tabsAndTheWayBack_data(); }
    void localNetworkPrinter() {
        QFETCH(bool, dark);
        if (dark && ScreenView::shotsDir().isEmpty())
            QSKIP("the dark theme only changes the screenshots");
        Screen screen = open({{"use_backend_printer_settings", false}, {"cash_drawer_enabled", true},
                              {"cash_drawer_pin", 1}, {"printer_ip", "192.168.1.50"}},
                             false, dark);
        QTRY_VERIFY(visibleItem(screen.root, "localSettings"));
        QVERIFY(visibleItem(screen.root, "modelChoice"));
        QVERIFY(visibleItem(screen.root, "drawerPinRow"));
        QVERIFY(visibleItem(screen.root, "testCashDrawer"));
        // The stored cash_drawer_pin is 1, and the button named for that number must be the
        // highlighted one. This ties the stored number to the button without any offset between
        // them.
        QCOMPARE(visibleItem(screen.root, "drawerPin1")->property("highlighted"), QVariant(true));
        QVERIFY(visibleItem(screen.root, "ipField"));
        QCOMPARE(visibleItem(screen.root, "ipField")->property("text"), QVariant("192.168.1.50"));
        QCOMPARE(visibleTexts(screen.root, "cardTitle"), QStringList({"Druckerquelle", "Netzwerk-Drucker"}));
        // The position is where the handle is drawn, from 0.0 for off to 1.0 for on. It shows that
        // the stored true moved the handle all the way, which the checked property alone would not
        // tell.
        QCOMPARE(visibleItem(screen.root, "cashDrawerSwitch")->property("position"), QVariant(1.0));
        screen.view->shot(QStringLiteral("settings-printer-network-") + (dark ? "dark" : "light"));
        if (!ScreenView::shotsDir().isEmpty()) { // the network card below the fold
            QObject *page = screen.root->findChild<QObject *>("printerSettings");
            // Scrolls so that the last 700 units of the page begin at the top of its viewport:
            // with a content height of 1100, for example, contentY becomes 400. It is set back to
            // 0 afterwards so that the switches tapped next are where they were without
            // screenshots.
            page->setProperty("contentY", page->property("contentHeight").toReal() - 700);
            screen.view->shot(QStringLiteral("settings-printer-network-card-") + (dark ? "dark" : "light"));
            page->setProperty("contentY", 0);
        }

        // The drawer switch off hides the pin row and the drawer test.
        tapVisible(screen.root, "cashDrawerSwitch");
        QVERIFY(!visibleItem(screen.root, "drawerPinRow"));
        QVERIFY(!visibleItem(screen.root, "testCashDrawer"));
        // The source switch on hides every local setting and the card.
        tapVisible(screen.root, "useBackendPrinterSwitch");
        QVERIFY(!visibleItem(screen.root, "localSettings"));
        QCOMPARE(visibleTexts(screen.root, "cardTitle"), QStringList({"Druckerquelle"}));
        // Nobody signed in here, so no branch is chosen. Switching to the backend printer
        // therefore ends at the notice about the branch and not at a printer box.
        QCOMPARE(visibleTexts(screen.root, "tileTitle"), QStringList({"Kein Standort ausgewählt"}));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // The USB card with the scan's list and then with the printer connected by hand, and the
    // Bluetooth card with what a scan found.
    void usbAndBluetoothCards_data() { tabsAndTheWayBack_data(); }
    void usbAndBluetoothCards() {
        QFETCH(bool, dark);
        if (dark && ScreenView::shotsDir().isEmpty())
            QSKIP("the dark theme only changes the screenshots");
        const QString theme = dark ? "dark" : "light";
        Screen screen = open({{"use_backend_printer_settings", false}, {"printer_connection_type", "usb"}},
                             false, dark, "device for Theke: usb://EPSON/TM-m30?serial=1\n"
                                          "device for Kueche: usb://EPSON/TM-m20?serial=2\n");
        QTRY_COMPARE(visibleTexts(screen.root, "usbDeviceName"), QStringList({"Theke", "Kueche"}));
        QVERIFY(visibleItem(screen.root, "scanUsb")->isEnabled());
        QObject *page = screen.root->findChild<QObject *>("printerSettings");
        page->setProperty("contentY", 150);
        screen.view->shot("settings-usb-list-" + theme);

        // The click names no row. With Theke and Kueche listed it reaches the first, so Theke must
        // be the name in the connected view.
        clickVisible(screen.root, "connectUsbDevice");
        QTRY_VERIFY(visibleItem(screen.root, "usbConnectedView"));
        QCOMPARE(visibleTexts(screen.root, "usbConnectedName"), QStringList({"Theke"}));
        QVERIFY(visibleItem(screen.root, "testUsbPrinter"));
        QVERIFY(visibleItem(screen.root, "disconnectUsb"));
        screen.view->shot("settings-usb-connected-" + theme);

        screen.device->bluetooth->hasAdapter = true;
        // 300 ms leaves time to see the scan running and to publish results into it, yet lets the
        // test wait for its end. The adapter appears only now, after the screen was opened without
        // one.
        screen.state->setBluetoothScanDuration(std::chrono::milliseconds(300));
        screen.state->setConnectionType(QStringLiteral("bluetooth"));
        QVERIFY(visibleItem(screen.root, "bluetoothScanView"));
        clickVisible(screen.root, "scanBluetooth");
        QTRY_VERIFY(screen.state->isScanningBluetooth());
        // The screen may already report a running scan while the Bluetooth interface has not been
        // started. Waiting for the start makes sure the names published next belong to this scan.
        QTRY_COMPARE(screen.device->bluetooth->scanStarts, 1);
        screen.device->bluetooth->scanResults().publish({"TM-P20_001", "TM-m30III_A1"});
        QTRY_COMPARE(visibleTexts(screen.root, "bluetoothResult"), QStringList({"TM-P20_001", "TM-m30III_A1"}));
        QTRY_VERIFY(!screen.state->isScanningBluetooth());
        screen.view->shot("settings-bluetooth-results-" + theme);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // Without the CUPS client tools the USB card says what to install, not that no printer is there.
    void usbCardWithoutCupsTools() {
        // Put together by hand instead of with open(), which can script the answer of lpstat but
        // not take the program away. The handler has to be gone before the view is shown, since
        // the first scan starts with it. The state pointer stays null and is not used here.
        Screen screen;
        screen.device = std::make_unique<SettingsFixture>(
            QVariantMap{{"use_backend_printer_settings", false}, {"printer_connection_type", "usb"}});
        screen.device->runner->setHandler(QStringLiteral("lpstat"), {}); // not installed
        screen.view = showSettingsScreen(screen.device->env.services(), false);
        screen.root = screen.view->root();
        QTRY_COMPARE(visibleTexts(screen.root, "usbScanProblem"),
                     QStringList{"CUPS-Programme fehlen (lpstat) – bitte cups-client installieren"});
        QObject *page = screen.root->findChild<QObject *>("printerSettings");
        page->setProperty("contentY", 150);
        screen.view->shot("settings-usb-no-cups-light");
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // A refused write: the switch and the drop-down keep showing the stored value.
    void refusedWriteLeavesTheControls() {
        Screen screen = open({}, false, false);
        QTRY_VERIFY(visibleItem(screen.root, "useBackendPrinterSwitch"));
        screen.device->refuseWrites();
        tapVisible(screen.root, "useBackendPrinterSwitch");
        // A tapped switch flips itself before anybody asks the store. It must be back on "on", the
        // default for an empty store, and the local settings must not have opened as if the change
        // had been accepted.
        QCOMPARE(visibleItem(screen.root, "useBackendPrinterSwitch")->property("checked"), QVariant(true));
        QVERIFY(!visibleItem(screen.root, "localSettings"));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void unknownTypeShowsNoLocalCard() {
        Screen screen = open({{"use_backend_printer_settings", false}, {"printer_connection_type", "xyz"}}, false,
                             false);
        QTRY_VERIFY(visibleItem(screen.root, "localSettings"));
        QVERIFY(!visibleItem(screen.root, "modelChoice"));
        QCOMPARE(visibleTexts(screen.root, "cardTitle"), QStringList({"Druckerquelle"}));
        // An index of -1 means that the drop-down selects nothing. A stored type that matches no
        // entry must not fall back to the first one, which would show staff a connection that was
        // never chosen.
        QCOMPARE(visibleItem(screen.root, "connectionTypeBox")->property("currentIndex"), QVariant(-1));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // A printer name from the backend is shown as written, never read as markup.
    void outsideTextStaysPlain() {
        Screen screen = open({}, false, false);
        // Qt's JSON arrays and objects are values, so this changes copies: the branch is put back
        // into the array and the array back into the backend's state. Leaving out either step
        // would leave the backend with its old names. The sign-in comes afterwards, so that the
        // details loaded for the branch already carry the tags.
        QJsonArray branches = screen.device->env.backend().state().value("branches").toArray();
        QJsonObject branch = branches.at(0).toObject();
        branch.insert("name", "<b>Mitte</b>");
        branch.insert("printer", QJsonObject{{"name", "<img src=x>"}, {"ipAddress", "10.0.0.1"}});
        branches.replace(0, branch);
        screen.device->env.backend().state().insert("branches", branches);
        screen.device->signInWithBranch();
        QTRY_COMPARE(visibleTexts(screen.root, "backendPrinterHeader"), QStringList({"Backend-Drucker (<b>Mitte</b>)"}));
        // Searches the whole window and not only the page. The header comparison above proves that
        // one text shows its tags literally; this one expects no text item at all that would
        // interpret them.
        QCOMPARE(markupReadingTexts(screen.view->window().contentItem()), QStringList());
    }
};

} // namespace tst_settings_view

QTEST_MAIN(tst_settings_view::TestSettingsView)
#include "tst_settings_view.moc"
