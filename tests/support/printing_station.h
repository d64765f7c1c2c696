#pragma once

#include "fake_bluetooth_low_energy.h"
#include "fake_clock.h"
#include "fake_process_runner.h"
#include "fake_raw_spooler.h"

#include <QTemporaryDir>
#include <QVariantMap>
#include <memory>

class BluetoothPrinterService;
class NetworkPrinting;
class PreferencesStore;
class PrinterConnectionState;
class PrinterPreferences;
class PrintingContext;
class UsbPrinterService;

// Writes each value under its key with the store's setter for its type (bool, int, else text).
void storePreferences(PreferencesStore &store, const QVariantMap &values);

// A station's printing and nothing else, for printer tests that need no backend: a fresh
// preferences store, the printer preferences and connection state, network printing on a fake
// clock, and the Windows and Bluetooth printer services on fake system tools, all in one
// PrintingContext. Windows jobs leave their files in the station's own folder.
class PrintingStation {
public:
    // `stored` goes into the preferences store before anything reads it.
    explicit PrintingStation(const QVariantMap &stored = {});
    ~PrintingStation();

    PrintingContext &printing() { return *_printing; }
    PreferencesStore &preferences() { return *_preferences; }
    PrinterPreferences &printerPreferences() { return *_printerPreferences; }
    PrinterConnectionState &connectionState() { return *_connectionState; }
    NetworkPrinting &networkPrinting() { return *_networkPrinting; }
    UsbPrinterService &usb() { return *_usb; }
    FakeProcessRunner &runner() { return _runner; }
    FakeRawSpooler &spooler() { return _spooler; }
    FakeBluetoothLowEnergy &bluetooth() { return _bluetooth; }
    FakeClock &clock() { return _clock; }

private:
    QTemporaryDir _dir;
    FakeClock _clock;
    FakeProcessRunner _runner;
    FakeRawSpooler _spooler;
    FakeBluetoothLowEnergy _bluetooth;
    std::unique_ptr<PreferencesStore> _preferences;
    std::unique_ptr<PrinterPreferences> _printerPreferences;
    std::unique_ptr<PrinterConnectionState> _connectionState;
    std::unique_ptr<NetworkPrinting> _networkPrinting;
    std::unique_ptr<UsbPrinterService> _usb;
    std::unique_ptr<BluetoothPrinterService> _bluetoothPrinter;
    std::unique_ptr<PrintingContext> _printing; // refers to all of the above: destroyed first
};
