#pragma once

#include <QObject>
#include <functional>
#include <memory>

class BluetoothPrinterService;
class Clock;
class NetworkPrinting;
class PreferencesStore;
class PrinterConnectionState;
class PrinterPreferences;
class PrinterSelectionService;
class UsbPrinterService;

// The pieces every printing path reads, and nothing else of the app: the station's printer
// preferences and connection state, network printing, the preferences store, the clock, the
// process-wide Windows and Bluetooth printer services and the printer selection that sits on
// them. Start-up builds one for the run; tests build one from their own pieces.
//
// A QObject so that a print job that may outlive the run can hold a QPointer to it.
class PrintingContext : public QObject {
    Q_OBJECT
public:
    // The printer services are asked for on first use only: the app makes them on demand, and
    // tests put stand-ins for the system tools in place before that.
    struct Pieces {
        PrinterPreferences &printerPreferences;
        PrinterConnectionState &connectionState;
        NetworkPrinting &networkPrinting;
        PreferencesStore &preferences;
        Clock &clock;
        std::function<UsbPrinterService &()> usbPrinterService;
        std::function<BluetoothPrinterService &()> bluetoothPrinterService;
    };

    explicit PrintingContext(Pieces pieces, QObject *parent = nullptr);
    ~PrintingContext() override;

    PrinterPreferences &printerPreferences() const { return _pieces.printerPreferences; }
    PrinterConnectionState &connectionState() const { return _pieces.connectionState; }
    NetworkPrinting &networkPrinting() const { return _pieces.networkPrinting; }
    PreferencesStore &preferences() const { return _pieces.preferences; }
    Clock &clock() const { return _pieces.clock; }
    UsbPrinterService &usbPrinterService() const { return _pieces.usbPrinterService(); }
    BluetoothPrinterService &bluetoothPrinterService() const { return _pieces.bluetoothPrinterService(); }
    PrinterSelectionService &selection() const { return *_selection; }

private:
    Pieces _pieces;
    std::unique_ptr<PrinterSelectionService> _selection;
};
