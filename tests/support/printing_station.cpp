/*
 * Sets up the printing services on fake system tools, with the preferences file and the Windows
 * job files in one temporary folder. The constructor makes the services first, then loads the
 * store and writes the given values into it. The context is built last, because it is handed
 * references to the finished pieces.
 */
#include "printing_station.h"

#include "core/services/bluetooth_printer_service.h"
#include "core/services/network_printing.h"
#include "core/services/printer_connection_state.h"
#include "core/services/printer_preferences.h"
#include "core/services/printing_context.h"
#include "core/services/usb_printer_service.h"
#include "core/utils/preferences_store.h"

#include <chrono>

void storePreferences(PreferencesStore &store, const QVariantMap &values) {
    for (auto it = values.begin(); it != values.end(); ++it) {
        // Types must match exactly. A double or a 64-bit integer takes the last branch, so 2.5 is
        // stored as the text "2.5".
        if (it.value().typeId() == QMetaType::Bool)
            store.setBool(it.key(), it.value().toBool());
        else if (it.value().typeId() == QMetaType::Int)
            store.setInt(it.key(), it.value().toInt());
        else
            store.setString(it.key(), it.value().toString());
    }
}

PrintingStation::PrintingStation(const QVariantMap &stored)
    : _preferences(std::make_unique<PreferencesStore>(_dir.filePath(QStringLiteral("preferences.json")))),
      _printerPreferences(std::make_unique<PrinterPreferences>(*_preferences)),
      _connectionState(std::make_unique<PrinterConnectionState>()),
      _networkPrinting(std::make_unique<NetworkPrinting>(_clock)),
      _usb(std::make_unique<UsbPrinterService>(_runner, _spooler, PrinterPlatform::Windows)),
      _bluetoothPrinter(std::make_unique<BluetoothPrinterService>(_bluetooth)) {
    _preferences->load();
    storePreferences(*_preferences, stored);
    _usb->setJobFileDirectory(_dir.path());
    _usb->setJobFileRemovalDelay(std::chrono::milliseconds(1));
    // Both lambdas capture this, which holds because a station can be neither copied nor moved.
    _printing = std::make_unique<PrintingContext>(PrintingContext::Pieces{
        *_printerPreferences, *_connectionState, *_networkPrinting, *_preferences, _clock,
        [this]() -> UsbPrinterService & { return *_usb; },
        [this]() -> BluetoothPrinterService & { return *_bluetoothPrinter; }});
}

// Defined here because the unique_ptr members need their complete types for deletion, and the
// header only declares them.
PrintingStation::~PrintingStation() = default;
