// The printer scans of the settings screen on scripted CUPS queues and a fake Bluetooth
// interface: the reconnect of the saved USB printer on opening (and only a USB device leaving
// the branch's printer), connecting and disconnecting by hand with what the printer choice
// sees afterwards, and the Bluetooth check, scan, results and disconnect.
#include "core/services/printer_connection_state.h"
#include "core/services/printer_preferences.h"
#include "core/services/printer_selection_service.h"
#include "core/services/usb_printer_service.h"
#include "core/utils/log.h"
#include "settings_fixture.h"

#include <QTest>

namespace tst_settings_scans {

namespace {
const QByteArray twoQueues = "device for Theke: usb://EPSON/TM-m30?serial=1\n"
                             "device for Kueche: usb://EPSON/TM-m20?serial=2\n";

QStringList names(const QVariantList &rows) {
    QStringList out;
    for (const QVariant &row : rows)
        out.append(row.toMap().value("name").toString());
    return out;
}
} // namespace

class TestSettingsScans : public QObject {
    Q_OBJECT

    // Opens the screen and lets its automatic scan (and reconnect) finish.
    static std::unique_ptr<UnifiedSettingsScreenState> openAndScan(SettingsFixture &device) {
        auto state = device.open();
        [&] { QTRY_VERIFY(!state->isScanningUsb()); }();
        QTest::qWait(20); // a reconnect follows the list
        return state;
    }

private slots:
    void savedUsbPrinterReconnects_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("leavesBackend");
        QTest::newRow("usb device") << "usb" << true;
        QTest::newRow("network device with a stale name") << "network" << false;
    }
    void savedUsbPrinterReconnects() {
        QFETCH(QString, type);
        QFETCH(bool, leavesBackend);
        SettingsFixture device({{"usb_printer_device", "Theke"}, {"printer_connection_type", type}});
        device.runner->respond(QStringLiteral("lpstat"), 0, twoQueues);
        LogCapture log;
        const auto state = openAndScan(device);
        QCOMPARE(names(state->usbDeviceRows()), QStringList({"Theke", "Kueche"}));
        QTRY_VERIFY(state->usbConnected());
        QCOMPARE(state->usbConnectedName(), QStringLiteral("Theke"));
        PrinterConnectionState &connection = device.env.services().printerConnectionState();
        QVERIFY(connection.usbPrinterConnected());
        QCOMPARE(connection.usbPrinterDeviceName(), QStringLiteral("Theke"));
        QCOMPARE(state->useBackendPrinter(), !leavesBackend);
        QCOMPARE(device.preferences().getBool("use_backend_printer_settings"),
                 leavesBackend ? std::optional<bool>(false) : std::nullopt);
        QCOMPARE(await(device.env.services().printerPreferences().useBackendPrinterSettingsProvider().read()),
                 !leavesBackend);
        QCOMPARE(device.toast(), QString());
        QVERIFY(log.lines().contains("[Settings] Attempting to reconnect to saved USB printer: Theke"));
        QVERIFY(log.lines().contains("[Settings] Found saved USB printer, reconnecting..."));
        QVERIFY(log.lines().contains("[Settings] ✅ Auto-reconnected to USB printer: Theke"));
    }

    void savedUsbPrinterGoneOrNothingInstalled() {
        SettingsFixture gone({{"usb_printer_device", "Bar"}, {"printer_connection_type", "usb"}});
        gone.runner->respond(QStringLiteral("lpstat"), 0, twoQueues);
        LogCapture log;
        auto state = openAndScan(gone);
        QCOMPARE(names(state->usbDeviceRows()), QStringList({"Theke", "Kueche"}));
        QVERIFY(!state->usbConnected());
        QVERIFY(!gone.env.services().printerConnectionState().usbPrinterConnected());
        QVERIFY(log.lines().contains("[Settings] Saved USB printer Bar is not in the scan results"));

        SettingsFixture none({{"usb_printer_device", "Bar"}});
        state = openAndScan(none);
        QVERIFY(state->usbDevices().isEmpty());
        QVERIFY(!state->isScanningUsb()); // the scan button is offered again
        QVERIFY(log.contains("[Settings] USB scan error: ") && log.contains("No devices"));
        QCOMPARE(none.toast(), QString());
        QCOMPARE(state->usbScanProblem(), QString()); // nothing found is no problem of the system
    }

    // Without the CUPS client tools nothing can be listed: the card says what to install.
    void missingCupsToolsAreNamed() {
        SettingsFixture device({{"printer_connection_type", "usb"}});
        device.runner->setHandler(QStringLiteral("lpstat"), {}); // not installed
        const auto state = openAndScan(device);
        QVERIFY(state->usbDevices().isEmpty());
        QCOMPARE(state->usbScanProblem(), QStringLiteral("CUPS-Programme fehlen (lpstat) – bitte cups-client installieren"));
        device.runner->respond(QStringLiteral("lpstat"), 0, twoQueues);
        state->scanUsbDevices();
        QTRY_VERIFY(!state->isScanningUsb());
        QCOMPARE(state->usbScanProblem(), QString());
    }

    // "Verbinden" and "Trennen": what is stored, what the printer choice reads afterwards, and
    // the shared USB service never left holding a printer that is no longer the chosen one.
    void connectAndDisconnectByHand() {
        SettingsFixture device({{"printer_connection_type", "usb"}});
        device.runner->respond(QStringLiteral("lpstat"), 0, twoQueues + "device for Alt: usb://EPSON/old\n");
        AppServices &app = device.env.services();
        UsbPrinterService &shared = app.usbPrinterService();
        shared.setJobFileRemovalDelay(std::chrono::milliseconds(1));
        QVERIFY(await(shared.connectToPrinter({QStringLiteral("Alt"), {}, {}})));
        PrinterPreferences &providers = app.printerPreferences();
        QCOMPARE(await(providers.savedUsbPrinterDeviceProvider().read()), std::nullopt);
        const auto state = openAndScan(device);

        state->connectUsbPrinter(QStringLiteral("Kueche"));
        await(state->settled());
        QCOMPARE(device.toast(), QStringLiteral("✅ Verbunden mit Kueche"));
        QCOMPARE(device.preferences().getString("usb_printer_device"), QStringLiteral("Kueche"));
        QCOMPARE(device.preferences().getString("printer_connection_type"), QStringLiteral("usb"));
        QCOMPARE(device.preferences().getBool("use_backend_printer_settings"), false);
        QCOMPARE(await(providers.savedUsbPrinterDeviceProvider().read()), QStringLiteral("Kueche"));
        QCOMPARE(await(providers.useBackendPrinterSettingsProvider().read()), false);
        QVERIFY(!state->useBackendPrinter());
        QCOMPARE(state->usbConnectedName(), QStringLiteral("Kueche"));
        QCOMPARE(state->usbConnectedDriver(), QString()); // CUPS's listing names no driver
        QCOMPARE(app.printerConnectionState().usbPrinterDeviceName(), QStringLiteral("Kueche"));
        // The next receipt goes to the new printer, not the one replaced.
        UsbPrinterService *selected = await(app.printerSelection().getUsbIfSelected());
        QCOMPARE(selected, &shared);
        QCOMPARE(shared.connectedPrinterName(), QStringLiteral("Kueche"));

        state->disconnectUsbPrinter();
        await(state->settled());
        QCOMPARE(device.toast(), QStringLiteral("USB Drucker getrennt"));
        QCOMPARE(device.toastIcon(), SettingsFixture::iconOf(ToastType::Warning));
        QVERIFY(!device.preferences().contains("usb_printer_device"));
        QCOMPARE(device.preferences().getString("printer_connection_type"), QStringLiteral("usb"));
        QCOMPARE(device.preferences().getBool("use_backend_printer_settings"), false);
        QCOMPARE(await(providers.savedUsbPrinterDeviceProvider().read()), std::nullopt);
        QVERIFY(!state->usbConnected());
        QCOMPARE(state->savedUsbDeviceName(), std::nullopt);
        QVERIFY(!app.printerConnectionState().usbPrinterConnected());
        // No receipt goes to the printer just removed.
        QCOMPARE(await(app.printerSelection().getUsbIfSelected()), nullptr);
        QVERIFY(!shared.isConnected());
    }

    // Listed by the scan, unplugged before "Verbinden".
    void connectingAPrinterTheSystemNoLongerKnows() {
        SettingsFixture device({{"printer_connection_type", "usb"}});
        device.runner->respond(QStringLiteral("lpstat"), 0, "device for Weg: usb://EPSON/TM-m30?serial=3\n");
        const auto state = openAndScan(device);
        QCOMPARE(names(state->usbDeviceRows()), QStringList({"Weg"}));
        device.runner->respond(QStringLiteral("lpstat"), 0, twoQueues);
        state->connectUsbPrinter(QStringLiteral("Weg"));
        await(state->settled());
        QCOMPARE(device.toast(), QStringLiteral("Verbindung fehlgeschlagen"));
        QVERIFY(!state->isConnectingUsb());
        QVERIFY(!device.preferences().contains("usb_printer_device"));
    }

    // No adapter: the check still answers (false), so the scan is offered; the scan asks to
    // switch Bluetooth on, checks again and ends quietly when the scan cannot start.
    void bluetoothWithoutAnAdapter() {
        SettingsFixture device;
        auto state = std::make_unique<UnifiedSettingsScreenState>();
        state->bind(device.env.services());
        QVERIFY(!state->bluetoothAvailable()); // until the check has answered
        QTRY_VERIFY(state->bluetoothAvailable());
        QVERIFY(!state->bluetoothEnabled());
        state->startBluetoothScan();
        await(state->settled());
        QCOMPARE(device.bluetooth->turnOnRequests, 1);
        QCOMPARE(device.bluetooth->checks, 2);
        QCOMPARE(device.bluetooth->scanStarts, 1);
        QCOMPARE(device.bluetooth->scanStops, 0);
        QVERIFY(!state->isScanningBluetooth());
        QCOMPARE(device.toast(), QString());
    }

    void bluetoothScan() {
        SettingsFixture device;
        device.bluetooth->hasAdapter = true;
        const auto state = device.open();
        QTRY_VERIFY(state->bluetoothAvailable());
        state->setBluetoothScanDuration(std::chrono::milliseconds(50));
        state->startBluetoothScan();
        QTRY_COMPARE(device.bluetooth->scanStarts, 1);
        QCOMPARE(device.bluetooth->turnOnRequests, 1); // it was off
        QVERIFY(state->isScanningBluetooth());
        device.bluetooth->scanResults().publish({"TM-P20_001"});
        device.bluetooth->scanResults().publish({"TM-P20_001", "Kopfhörer"});
        QCOMPARE(state->bluetoothScanResults(), QStringList({"TM-P20_001", "Kopfhörer"}));
        await(state->settled());
        QCOMPARE(device.bluetooth->scanStops, 1);
        QVERIFY(!state->isScanningBluetooth());
        device.bluetooth->scanResults().publish({"TM-P80"}); // late results still replace the list
        QCOMPARE(state->bluetoothScanResults(), QStringList({"TM-P80"}));
    }

    void bluetoothPrinterSavedEarlier() {
        SettingsFixture device({{"bluetooth_printer_name", "TM-P20"}, {"bluetooth_printer_id", "00:11"}});
        const auto state = device.open();
        QCOMPARE(state->savedBluetoothNameText(), QStringLiteral("TM-P20"));
        device.env.services().printerConnectionState().setBluetoothPrinter(true, QStringLiteral("TM-P20"));
        state->disconnectBluetoothPrinter();
        await(state->settled());
        QVERIFY(!device.preferences().contains("bluetooth_printer_name"));
        QVERIFY(!device.preferences().contains("bluetooth_printer_id"));
        QCOMPARE(state->savedBluetoothNameText(), QString());
        QVERIFY(!device.env.services().printerConnectionState().bluetoothPrinterConnected());
        QCOMPARE(device.toast(), QStringLiteral("Bluetooth Drucker getrennt"));
    }

    // The screen goes during a scan: the scan runs to its end, nothing is shown or changed.
    void leavingDuringAScan() {
        SettingsFixture device;
        device.bluetooth->hasAdapter = true;
        device.bluetooth->adapterOn = true;
        auto state = device.open();
        QTRY_VERIFY(state->bluetoothAvailable());
        state->setBluetoothScanDuration(std::chrono::milliseconds(30));
        state->startBluetoothScan();
        QCoro::Task<> scanned = state->settled(); // still counts once the screen is gone
        state.reset();
        device.bluetooth->scanResults().publish({"TM-P20"});
        await(std::move(scanned));
        QCOMPARE(device.bluetooth->scanStops, 1);
        QCOMPARE(device.toast(), QString());
    }
};

} // namespace tst_settings_scans

QTEST_MAIN(tst_settings_scans::TestSettingsScans)
#include "tst_settings_scans.moc"
