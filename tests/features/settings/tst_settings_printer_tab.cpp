// The settings screen's printer configuration: what opening loads, what each control stores and
// makes the printer choice see, what "Speichern" refuses, a store that refuses writes, the
// backend printer panel of the signed-in branch, and what leaving leaves behind.
#include "core/services/printer_connection_state.h"
#include "core/services/printer_preferences.h"
#include "core/services/printer_selection_service.h"
#include "core/services/usb_printer_service.h"
#include "core/utils/log.h"
#include "settings_fixture.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace tst_settings_printer_tab {

namespace {

// A braced list cannot stand to the right of <<, so the data rows need this call to build their
// maps. The pair type is the one QVariantMap's own constructor takes.
QVariantMap stored(std::initializer_list<std::pair<const QString, QVariant>> values) { return QVariantMap(values); }

// The provider of `key` as the printer choice sees it now.
QVariant providerValue(PrinterPreferences &providers, const QString &key) {
    // The value is read through the provider and not from the store, so a provider that was not
    // invalidated after a write still answers with its old value and the test notices.
    if (key == "use_backend_printer_settings")
        return await(providers.useBackendPrinterSettingsProvider().read());
    if (key == "printer_connection_type")
        return await(providers.savedPrinterConnectionTypeProvider().read());
    // The model is turned into its storage text, so one expected value such as "tm-t88vii" fits
    // both this result and storedValue().
    if (key == "printer_model")
        return printerModelStorageValue(await(providers.printerModelProvider().read()));
    if (key == "local_printer_handles_kitchen_bar")
        return await(providers.localPrinterHandlesKitchenBarProvider().read());
    if (key == "cash_drawer_enabled")
        return await(providers.cashDrawerEnabledProvider().read());
    if (key == "cash_drawer_pin")
        return await(providers.cashDrawerPinProvider().read());
    // An unknown key ends the run at once, so a mistyped row cannot pass as an empty value.
    qFatal("no provider for %s", qPrintable(key));
}

// The caller does not know the type of a key, so the typed getters are tried in turn and the first
// one with a value wins. A key that none of them knows gives an invalid QVariant, which equals
// none of the expected values.
QVariant storedValue(PreferencesStore &store, const QString &key) {
    if (const auto flag = store.getBool(key))
        return *flag;
    if (const auto number = store.getInt(key))
        return int(*number);
    if (const auto text = store.getString(key))
        return *text;
    return {};
}

// Changes one control of the printer tab as a tap would.
void change(UnifiedSettingsScreenState &state, const QString &control, const QVariant &value) {
    // The names are those of the "control" column. The model is passed as its number, for example
    // 2 for the TM-T88VII, while the connection type is passed as its stored text.
    if (control == "source")
        state.setUseBackendPrinter(value.toBool());
    else if (control == "type")
        state.setConnectionType(value.toString());
    else if (control == "model")
        state.setSelectedModel(value.toInt());
    else if (control == "kitchenBar")
        state.setLocalPrinterHandlesKitchenBar(value.toBool());
    else if (control == "drawer")
        state.setCashDrawerEnabled(value.toBool());
    else if (control == "pin")
        state.setCashDrawerPin(value.toInt());
    else
        qFatal("no control %s", qPrintable(control));
}

} // namespace

// The tests follow a setting through three places: the PreferencesStore, the providers that the
// printer choice reads, and the properties of the screen state. Settings that opening should load
// go into the fixture's constructor, since device.open() reads them. Tests then act through the
// state's setters, saveConfig() or a sign-in, and compare the places with each other, so a value
// that is stored but not shown, or shown but not seen by the next print job, fails.
class TestSettingsPrinterTab : public QObject {
    Q_OBJECT

private slots:
    void openingLoadsTheStoredConfiguration_data() {
        // The "shown" map lists only the properties a row cares about. The others are not compared
        // in that row.
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QVariantMap>("shown");
        // This row fixes the defaults. Later tests build on them: they change each control away
        // from these values, so an unchanged control can be told from a changed one.
        QTest::newRow("nothing stored")
            << QVariantMap()
            << stored({{"useBackendPrinter", true}, {"connectionType", "network"}, {"knownConnectionType", true},
                       {"selectedModel", 0}, {"ipText", "192.168.1.11"}, {"portText", "9100"},
                       {"localPrinterHandlesKitchenBar", true}, {"cashDrawerEnabled", false}, {"cashDrawerPin", 0},
                       {"savedBluetoothName", ""}});
        // Each value differs from its default, so a setting that is not loaded shows up. The port
        // is stored as the number 9101 but shown as text, and the model text becomes the number 2.
        QTest::newRow("everything stored")
            << stored({{"use_backend_printer_settings", false}, {"printer_connection_type", "bluetooth"},
                       {"printer_model", "tm-t88vii"}, {"printer_ip", "10.0.0.5"}, {"printer_port", 9101},
                       {"local_printer_handles_kitchen_bar", false}, {"cash_drawer_enabled", true},
                       {"cash_drawer_pin", 1}, {"bluetooth_printer_name", "TM-P20"}})
            << stored({{"useBackendPrinter", false}, {"connectionType", "bluetooth"}, {"selectedModel", 2},
                       {"ipText", "10.0.0.5"}, {"portText", "9101"}, {"localPrinterHandlesKitchenBar", false},
                       {"cashDrawerEnabled", true}, {"cashDrawerPin", 1}, {"savedBluetoothName", "TM-P20"}});
        // An empty stored address counts like a missing one, and the default stays in the field.
        QTest::newRow("empty address keeps the field") << stored({{"printer_ip", ""}})
                                                       << stored({{"ipText", "192.168.1.11"}});
        // A type the screen does not know is kept as it is and only flagged by
        // knownConnectionType. The model is still loaded, so the odd type does not stop the rest.
        QTest::newRow("unknown type") << stored({{"printer_connection_type", "xyz"}, {"printer_model", "tm-m20ii"}})
                                      << stored({{"connectionType", "xyz"}, {"knownConnectionType", false},
                                                 {"selectedModel", 1}});
    }
    void openingLoadsTheStoredConfiguration() {
        // From here on, stored is the fetched map and hides the helper function of the same name.
        QFETCH(QVariantMap, stored);
        QFETCH(QVariantMap, shown);
        SettingsFixture device(stored);
        const auto state = device.open();
        // The properties are read by name through the meta-object. A misspelled or removed
        // property gives an invalid QVariant and fails the comparison.
        for (auto it = shown.begin(); it != shown.end(); ++it)
            QCOMPARE(state->property(qPrintable(it.key())), it.value());
        // No row stores a USB device name, so it must be none and not an empty string.
        QCOMPARE(state->savedUsbDeviceName(), std::nullopt);
    }

    void saveConfigRefusesBadInput_data() {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("message");
        // 0 and 65536 lie just outside the range on either side. The other two ports are not whole
        // numbers and get the same message.
        QTest::newRow("port 0") << "10.0.0.9" << "0" << "Ungültiger Port (1-65535)";
        QTest::newRow("port 65536") << "10.0.0.9" << "65536" << "Ungültiger Port (1-65535)";
        QTest::newRow("port abc") << "10.0.0.9" << "abc" << "Ungültiger Port (1-65535)";
        QTest::newRow("port 91.5") << "10.0.0.9" << "91.5" << "Ungültiger Port (1-65535)";
        QTest::newRow("address of blanks") << "   " << "9100" << "Bitte Drucker-IP eingeben";
    }
    void saveConfigRefusesBadInput() {
        QFETCH(QString, ip);
        QFETCH(QString, port);
        QFETCH(QString, message);
        SettingsFixture device;
        const auto state = device.open();
        state->setIpText(ip);
        state->setPortText(port);
        state->saveConfig();
        // The toast is read without waiting, so saveConfig() has to check its input before it
        // gives control back.
        QCOMPARE(device.toast(), message);
        QCOMPARE(device.toastIcon(), SettingsFixture::iconOf(ToastType::Error));
        // Both fields are checked before the first write. In the port rows the address is good,
        // and it still must not be stored alone.
        QVERIFY(!device.preferences().contains("printer_ip"));
        QVERIFY(!device.preferences().contains("printer_port"));
        QVERIFY(!device.preferences().contains("printer_connection_type"));
        QVERIFY(!state->isSaving());
    }

    // The next print job goes to the saved address, without a restart.
    void saveConfigStoresWhatTheNextJobUses() {
        // With the backend source off and the type usb there is no network printer to choose,
        // which the first lookup confirms.
        SettingsFixture device(stored({{"use_backend_printer_settings", false}, {"printer_connection_type", "usb"}}));
        PrinterSelectionService &selection = device.env.services().printerSelection();
        // This lookup also reads the old settings once. If saving did not invalidate what was read
        // here, the lookup at the end would still find none.
        QCOMPARE(await(selection.getNetworkPrinter(std::nullopt, std::nullopt, 9100)), std::nullopt);
        const auto state = device.open();
        state->setSelectedModel(1);
        state->setIpText(" 10.0.0.7 ");
        state->setPortText(" 9100 ");
        state->saveConfig();
        QCOMPARE(device.toast(), QStringLiteral("✅ Drucker-Konfiguration gespeichert"));
        QCOMPARE(device.toastIcon(), SettingsFixture::iconOf(ToastType::Success));
        // Address and port are stored without the blanks typed around them, and the port as a
        // number.
        QCOMPARE(device.preferences().getString("printer_ip"), QStringLiteral("10.0.0.7"));
        QCOMPARE(device.preferences().getInt("printer_port"), 9100);
        // Saving a network address also switches the stored type from usb to network. Without that
        // the address would be stored but the lookup below would still find no network printer.
        QCOMPARE(device.preferences().getString("printer_connection_type"), QStringLiteral("network"));
        QCOMPARE(device.preferences().getString("printer_model"), QStringLiteral("tm-m20ii"));
        const auto printer = await(selection.getNetworkPrinter(std::nullopt, std::nullopt, 9100));
        QCOMPARE(printer, (SelectedNetworkPrinter{"10.0.0.7", 9100, PrinterModel::tmM20II}));
        QVERIFY(!state->isSaving());
    }

    // Each control stores its value, the printer choice sees it at once, and the field shows it.
    void controlsStoreAndInvalidate_data() {
        // "value" is what the setter takes and the property shows, "expected" is what is stored.
        // They differ only for the model, 2 against "tm-t88vii".
        QTest::addColumn<QString>("control");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<QString>("property");
        QTest::newRow("source off") << "source" << QVariant(false) << "use_backend_printer_settings" << QVariant(false)
                                    << "useBackendPrinter";
        QTest::newRow("type usb") << "type" << QVariant("usb") << "printer_connection_type" << QVariant("usb")
                                  << "connectionType";
        QTest::newRow("model TM-T88VII") << "model" << QVariant(2) << "printer_model" << QVariant("tm-t88vii")
                                         << "selectedModel";
        QTest::newRow("kitchen and bar off") << "kitchenBar" << QVariant(false) << "local_printer_handles_kitchen_bar"
                                             << QVariant(false) << "localPrinterHandlesKitchenBar";
        QTest::newRow("drawer on") << "drawer" << QVariant(true) << "cash_drawer_enabled" << QVariant(true)
                                   << "cashDrawerEnabled";
        QTest::newRow("pin 5") << "pin" << QVariant(1) << "cash_drawer_pin" << QVariant(1) << "cashDrawerPin";
    }
    void controlsStoreAndInvalidate() {
        QFETCH(QString, control);
        QFETCH(QVariant, value);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        QFETCH(QString, property);
        SettingsFixture device;
        // The fixture starts with nothing stored, so each row moves its control away from a
        // default.
        const auto state = device.open();
        PrinterPreferences &providers = device.env.services().printerPreferences();
        QVERIFY(providerValue(providers, key) != expected); // read before, so the change must invalidate it
        change(*state, control, value);
        // The store comes first, then the provider, then the property: a failure tells which of
        // the three did not follow the change.
        QCOMPARE(storedValue(device.preferences(), key), expected);
        QCOMPARE(providerValue(providers, key), expected);
        QCOMPARE(state->property(qPrintable(property)), value);
        // Only the model choice confirms itself with a toast. The other controls must stay silent.
        if (control == "model") {
            QCOMPARE(device.toast(), QStringLiteral("Drucker-Modell: TM-T88VII"));
            QCOMPARE(device.toastIcon(), SettingsFixture::iconOf(ToastType::Info));
        } else {
            QCOMPARE(device.toast(), QString());
        }
    }

    // A full disk: every control keeps showing what it showed, and nothing is said.
    void refusedWritesKeepTheOldValues() {
        SettingsFixture device;
        const auto state = device.open();
        // Writes are refused only after opening, so the screen has loaded normally.
        device.refuseWrites();
        // The spy is created after opening, so signals from loading do not enter the count of six.
        QSignalSpy changed(state.get(), &UnifiedSettingsScreenState::changed);
        change(*state, "source", false);
        change(*state, "type", "usb");
        change(*state, "model", 2);
        change(*state, "kitchenBar", false);
        change(*state, "drawer", true);
        change(*state, "pin", 1);
        QCOMPARE(changed.size(), 6); // each told the view to show the old value again
        QCOMPARE(state->useBackendPrinter(), true);
        QCOMPARE(state->connectionType(), QStringLiteral("network"));
        QCOMPARE(state->selectedModel(), PrinterModel::tmM30);
        QCOMPARE(state->localPrinterHandlesKitchenBar(), true);
        QCOMPARE(state->cashDrawerEnabled(), false);
        QCOMPARE(state->cashDrawerPin(), 0);
        QCOMPARE(device.toast(), QString());
        // The provider must agree with the screen: a refused write may not leave the new value for
        // the next print job.
        QCOMPARE(await(device.env.services().printerPreferences().useBackendPrinterSettingsProvider().read()), true);

        // The port field still holds its default 9100, so the input passes the checks and saving
        // fails at the write itself. Unlike the controls, saveConfig() reports this, and it must
        // clear isSaving() on this path as well.
        state->setIpText("10.0.0.7");
        state->saveConfig();
        QVERIFY(device.toast().startsWith(QStringLiteral("Fehler beim Speichern: ")));
        QVERIFY(!state->isSaving());
    }

    void backendPrinterOfTheSelectedBranch() {
        SettingsFixture device;
        const auto state = device.open();
        // The screen is opened before the sign-in, so the panel has to follow the session while it
        // is open.
        QCOMPARE(state->backendPrinter().value("kind"), QVariant("noBranch"));
        QCOMPARE(state->backendPrinter().value("title"), QVariant("Kein Standort ausgewählt"));
        device.signInWithBranch();
        // The branch details are loaded in the background, so the panel is polled until its kind
        // changes.
        QTRY_COMPARE(state->backendPrinter().value("kind"), QVariant("printer"));
        const QVariantMap panel = state->backendPrinter();
        QCOMPARE(panel.value("header"), QVariant("Backend-Drucker (Gasthaus Kelvarion Mitte)"));
        QCOMPARE(panel.value("name"), QVariant("Bondrucker Theke"));
        QCOMPARE(panel.value("ipAddress"), QVariant("127.0.0.1"));
        QCOMPARE(panel.value("port"), QVariant("9100"));
        QCOMPARE(panel.value("model"), QVariant("TM-M30"));
        // The branch id goes into the path as the session holds it.
        QCOMPARE(device.env.backend().requestsTo("/api/pos/branch//branch/mitte").size(), 1);
    }

    // The details cannot be loaded: the provider's none reads as "no printer".
    void backendPrinterOfABranchThatFailsToLoad() {
        SettingsFixture device;
        // The fault is set before the sign-in, because that is what starts the request.
        device.env.backend().setFault("/api/pos/branch//branch/mitte", FakeFault::answering(500));
        const auto state = device.open();
        device.signInWithBranch();
        // The panel begins as "noBranch", so reaching "noPrinter" shows that the failed load was
        // handled and the panel did not simply stay as it was.
        QTRY_COMPARE(state->backendPrinter().value("kind"), QVariant("noPrinter"));
        QCOMPARE(state->backendPrinter().value("title"), QVariant("Im Standort ist kein Drucker hinterlegt"));
    }

    // Leaving while the load runs: nothing is touched afterwards. Leaving with a connected USB
    // printer lets the screen's own service go; the shared connection state keeps its value.
    void leaving() {
        SettingsFixture device(stored({{"printer_port", 9101}}));
        auto state = std::make_unique<UnifiedSettingsScreenState>();
        // The state is bound by hand and dropped at once, so its load is cut off before the event
        // loop can finish it.
        state->bind(device.env.services());
        state.reset();
        // Running the event loop gives the rest of that load a chance to resume. If it touched the
        // destroyed state, it would do so here.
        QTest::qWait(20);

        device.runner->respond(QStringLiteral("lpstat"), 0, "device for Theke: usb://EPSON/TM-m30\n");
        state = device.open();
        QVERIFY(await(state->usbPrinterService()->connectToPrinter({QStringLiteral("Theke"), {}, {}})));
        PrinterConnectionState &connection = device.env.services().printerConnectionState();
        connection.setUsbPrinter(true, QStringLiteral("Theke"));
        // A QPointer becomes null when its object is deleted, so it can show that the service went
        // together with the screen.
        QPointer<UsbPrinterService> own(state->usbPrinterService());
        // The capture starts after connecting and just before the reset, so the "Disconnected"
        // line can only come from leaving.
        LogCapture log;
        state.reset();
        QVERIFY(!own);
        QVERIFY(log.lines().contains(QStringLiteral("[UsbPrinter] Disconnected")));
        // The shared state was set by hand above. It belongs to the services and outlives the
        // screen, so the screen's disconnect must not clear it.
        QVERIFY(connection.usbPrinterConnected());
        QCOMPARE(connection.usbPrinterDeviceName(), QStringLiteral("Theke"));
    }
};

} // namespace tst_settings_printer_tab

// As the test class uses Q_OBJECT inside a .cpp file, its moc output is included here, after the
// class definition.
QTEST_MAIN(tst_settings_printer_tab::TestSettingsPrinterTab)
#include "tst_settings_printer_tab.moc"
