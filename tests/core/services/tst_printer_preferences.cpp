/*
 * Checks the path of the printer settings from the preferences store to the providers that hand
 * them out, and back through the writer functions. Each test or data row makes its own TestEnv, so
 * no stored value or kept read carries over. Writers change the store alone: a provider that has
 * been read keeps its value until invalidate is called, so the order of storing, reading and
 * invalidating matters. The exact-keys test judges a writer by the file on disk, not through the
 * providers. The last test covers the shared USB service and the change signal of the connection
 * state.
 */
#include "core/services/printer_connection_state.h"
#include "core/services/printer_preference_writers.h"
#include "core/services/printer_preferences.h"
#include "core/services/usb_printer_service.h"
#include "core/utils/preferences_store.h"
#include "test_env.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTest>

namespace tst_printer_preferences {

namespace {

// Reads the file behind the store, so that a test sees what was really written and not what the
// store holds in memory. A file that can't be opened or holds no JSON object gives an empty
// object, and the comparison with the expected keys then fails.
QJsonObject storedValues(const PreferencesStore &store) {
    QFile file(store.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

class TestPrinterPreferences : public QObject {
    Q_OBJECT
private slots:
    // Address, device name and Bluetooth values read as nullopt, not as an empty text; the other
    // settings each have a fixed default.
    void defaultsWithNothingStored() {
        TestEnv env;
        PrinterPreferences &p = env.services().printerPreferences();
        QCOMPARE(await(p.useBackendPrinterSettingsProvider().read()), true);
        QCOMPARE(await(p.savedPrinterConnectionTypeProvider().read()), QStringLiteral("network"));
        QCOMPARE(await(p.printerIpProvider().read()), std::nullopt);
        QCOMPARE(await(p.printerPortProvider().read()), 9100);
        QCOMPARE(await(p.printerModelProvider().read()), PrinterModel::tmM30);
        QCOMPARE(await(p.savedUsbPrinterDeviceProvider().read()), std::nullopt);
        QCOMPARE(await(p.savedBluetoothPrinterIdProvider().read()), std::nullopt);
        QCOMPARE(await(p.savedBluetoothPrinterNameProvider().read()), std::nullopt);
        QCOMPARE(await(p.cashDrawerEnabledProvider().read()), false);
        QCOMPARE(await(p.cashDrawerPinProvider().read()), 0);
        QCOMPARE(await(p.localPrinterHandlesKitchenBarProvider().read()), true);
    }

    void storedValuesAreRead() {
        TestEnv env;
        // Written before any provider is read; a value read earlier would be kept and hide the
        // stored one.
        PreferencesStore &store = env.services().preferences();
        store.setBool("use_backend_printer_settings", false);
        store.setString("printer_ip", "192.168.178.40");
        store.setInt("printer_port", 9101);
        store.setString("printer_model", "generic-escpos");
        store.setString("bluetooth_printer_id", "00:11:22:33:44:55");
        store.setBool("cash_drawer_enabled", true);
        store.setInt("cash_drawer_pin", 1);
        store.setBool("local_printer_handles_kitchen_bar", false);
        PrinterPreferences &p = env.services().printerPreferences();
        QCOMPARE(await(p.useBackendPrinterSettingsProvider().read()), false);
        QCOMPARE(await(p.printerIpProvider().read()), std::optional<QString>("192.168.178.40"));
        QCOMPARE(await(p.printerPortProvider().read()), 9101);
        QCOMPARE(await(p.printerModelProvider().read()), PrinterModel::genericEscpos);
        QCOMPARE(await(p.savedBluetoothPrinterIdProvider().read()), std::optional<QString>("00:11:22:33:44:55"));
        QCOMPARE(await(p.cashDrawerEnabledProvider().read()), true);
        QCOMPARE(await(p.cashDrawerPinProvider().read()), 1);
        QCOMPARE(await(p.localPrinterHandlesKitchenBarProvider().read()), false);
    }

    void modelReading_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<PrinterModel>("model");
        QTest::newRow("tm-m30") << "tm-m30" << PrinterModel::tmM30;
        QTest::newRow("tm-m20ii") << "tm-m20ii" << PrinterModel::tmM20II;
        QTest::newRow("tm-t88vii") << "tm-t88vii" << PrinterModel::tmT88VII;
        QTest::newRow("generic-escpos") << "generic-escpos" << PrinterModel::genericEscpos;
        // The text is matched exactly: TM-M20II in capitals is not tm-m20ii and falls back to
        // tmM30, the same model as with nothing stored.
        QTest::newRow("unknown text") << "TM-M20II" << PrinterModel::tmM30;
    }

    void modelReading() {
        QFETCH(QString, stored);
        QFETCH(PrinterModel, model);
        TestEnv env;
        env.services().preferences().setString("printer_model", stored);
        QCOMPARE(await(env.services().printerPreferences().printerModelProvider().read()), model);
    }

    void writersWriteExactlyTheirKeys_data() {
        QTest::addColumn<std::function<void(PreferencesStore &)>>("write");
        QTest::addColumn<QJsonObject>("expected");

        // Must match the five setString calls in the test below, since each row derives its
        // expected content from this object. server_url is no printer setting and shows that a
        // writer leaves foreign keys alone.
        const QJsonObject before{{"printer_connection_type", "network"},
                                 {"usb_printer_device", "Alt"},
                                 {"bluetooth_printer_id", "AA:BB"},
                                 {"bluetooth_printer_name", "BT-58"},
                                 {"server_url", "https://demo.kasse.test"}};
        // Copies before, applies the changes, then removes keys. insert replaces the value of an
        // existing key, so "usb" for printer_connection_type takes the place of "network" while
        // untouched entries stay.
        auto with = [before](const QJsonObject &changes, const QStringList &removed = {}) {
            QJsonObject values = before;
            for (auto it = changes.begin(); it != changes.end(); ++it)
                values.insert(it.key(), it.value());
            for (const QString &key : removed)
                values.remove(key);
            return values;
        };
        using Write = std::function<void(PreferencesStore &)>;
        // Three keys change: the name replaces Alt, the type becomes usb, and
        // use_backend_printer_settings appears as false, where a read without the key would give
        // true.
        QTest::newRow("saveUsbPrinterConfig")
            << Write([](PreferencesStore &s) { saveUsbPrinterConfig(s, "EPSON TM-m30"); })
            << with({{"usb_printer_device", "EPSON TM-m30"},
                     {"printer_connection_type", "usb"},
                     {"use_backend_printer_settings", false}});
        QTest::newRow("clearUsbPrinterConfig") << Write([](PreferencesStore &s) { clearUsbPrinterConfig(s); })
                                               << with({}, {"usb_printer_device"});
        // Sets the type to network along with address and port, but unlike the USB writer leaves
        // the backend switch untouched, so that key must not appear in the file.
        QTest::newRow("savePrinterConfig")
            << Write([](PreferencesStore &s) { savePrinterConfig(s, "192.168.1.20", 9100); })
            << with({{"printer_ip", "192.168.1.20"}, {"printer_port", 9100}, {"printer_connection_type", "network"}});
        QTest::newRow("clearBluetoothPrinterConfig")
            << Write([](PreferencesStore &s) { clearBluetoothPrinterConfig(s); })
            << with({}, {"bluetooth_printer_id", "bluetooth_printer_name"});
        QTest::newRow("savePrinterModel") << Write([](PreferencesStore &s) { savePrinterModel(s, PrinterModel::tmT88VII); })
                                          << with({{"printer_model", "tm-t88vii"}});
        QTest::newRow("savePrinterConnectionType")
            << Write([](PreferencesStore &s) { savePrinterConnectionType(s, "bluetooth"); })
            << with({{"printer_connection_type", "bluetooth"}});
        QTest::newRow("switches and pin")
            << Write([](PreferencesStore &s) {
                   saveUseBackendPrinterSettings(s, false);
                   saveCashDrawerEnabled(s, true);
                   saveCashDrawerPin(s, 1);
                   saveLocalPrinterHandlesKitchenBar(s, false);
               })
            << with({{"use_backend_printer_settings", false},
                     {"cash_drawer_enabled", true},
                     {"cash_drawer_pin", 1},
                     {"local_printer_handles_kitchen_bar", false}});
    }

    void writersWriteExactlyTheirKeys() {
        QFETCH(std::function<void(PreferencesStore &)>, write);
        QFETCH(QJsonObject, expected);
        TestEnv env;
        PreferencesStore &store = env.services().preferences();
        store.setString("printer_connection_type", "network");
        store.setString("usb_printer_device", "Alt");
        store.setString("bluetooth_printer_id", "AA:BB");
        store.setString("bluetooth_printer_name", "BT-58");
        store.setString("server_url", "https://demo.kasse.test");
        write(store);
        // Compares the whole object, so an additional key, a missing one or a changed one fails
        // the row.
        QCOMPARE(storedValues(store), expected);
    }

    void providersKeepTheirValueUntilInvalidated() {
        TestEnv env;
        PreferencesStore &store = env.services().preferences();
        PrinterPreferences &p = env.services().printerPreferences();
        // These reads fill the providers; the checks after the write need an already kept value,
        // or they would simply read the new one.
        QCOMPARE(await(p.savedUsbPrinterDeviceProvider().read()), std::nullopt);
        QCOMPARE(await(p.savedPrinterConnectionTypeProvider().read()), QStringLiteral("network"));
        QCOMPARE(await(p.useBackendPrinterSettingsProvider().read()), true);

        saveUsbPrinterConfig(store, QStringLiteral("EPSON TM-m30"));
        QCOMPARE(await(p.savedUsbPrinterDeviceProvider().read()), std::nullopt);
        QCOMPARE(await(p.savedPrinterConnectionTypeProvider().read()), QStringLiteral("network"));
        QCOMPARE(await(p.useBackendPrinterSettingsProvider().read()), true);

        // Each provider is invalidated on its own. Two of the three written settings are renewed
        // here; the one left out goes on answering with its old value.
        p.savedUsbPrinterDeviceProvider().invalidate();
        p.savedPrinterConnectionTypeProvider().invalidate();
        QCOMPARE(await(p.savedUsbPrinterDeviceProvider().read()), std::optional<QString>("EPSON TM-m30"));
        QCOMPARE(await(p.savedPrinterConnectionTypeProvider().read()), QStringLiteral("usb"));
        QCOMPARE(await(p.useBackendPrinterSettingsProvider().read()), true); // not invalidated

        clearUsbPrinterConfig(store);
        p.savedUsbPrinterDeviceProvider().invalidate();
        p.savedPrinterConnectionTypeProvider().invalidate();
        QCOMPARE(await(p.savedUsbPrinterDeviceProvider().read()), std::nullopt);
        // Clearing removed the name only, so a fresh read gives usb without a device: a state that
        // readers of both settings have to expect.
        QCOMPARE(await(p.savedPrinterConnectionTypeProvider().read()), QStringLiteral("usb"));
    }

    void aRefusedWriteReachesTheCaller() {
        TestEnv env;
        PreferencesStore &store = env.services().preferences();
        // The hook's false stops the commit of the save file, which takes the place of a failed
        // write to disk.
        store.setBeforeCommitHook([](QSaveFile &) { return false; });
        QVERIFY_THROWS_EXCEPTION(PreferenceWriteError, saveUsbPrinterConfig(store, QStringLiteral("Theke")));
        // The failed call leaves no trace in the store's own view either, so a later read can't
        // return a name that was never saved.
        QVERIFY(!store.contains("usb_printer_device"));
    }

    void processWideServiceAndConnectionState() {
        TestEnv env;
        UsbPrinterService &first = env.services().usbPrinterService();
        QCOMPARE(&env.services().usbPrinterService(), &first);
        QVERIFY(!first.isConnected());

        PrinterConnectionState &state = env.services().printerConnectionState();
        QVERIFY(!state.usbPrinterConnected());
        QVERIFY(state.usbPrinterDeviceName().isEmpty());
        QVERIFY(!state.bluetoothPrinterConnected());
        QSignalSpy changed(&state, &PrinterConnectionState::changed);
        state.setUsbPrinter(true, QStringLiteral("EPSON TM-m30"));
        // Repeating the same state emits nothing, so the spy counts 1: listeners are told of
        // changes, not of calls.
        state.setUsbPrinter(true, QStringLiteral("EPSON TM-m30"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(state.usbPrinterDeviceName(), QStringLiteral("EPSON TM-m30"));
    }
};

} // namespace tst_printer_preferences

QTEST_GUILESS_MAIN(tst_printer_preferences::TestPrinterPreferences)
#include "tst_printer_preferences.moc"
