#pragma once

#include "core/services/printing/printer_model.h"

#include <QString>
#include <stdexcept>

class PreferencesStore;

// The store refused a write (the disk is full or not writable).
class PreferenceWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writers of the printer settings. Each writes its keys one after another and none
// refreshes a provider: the caller invalidates the providers whose new value must be seen.
// A write the store refuses throws PreferenceWriteError; the writes before it stay.
void saveUseBackendPrinterSettings(PreferencesStore &store, bool useBackend);
void savePrinterConnectionType(PreferencesStore &store, const QString &connectionType);
void savePrinterModel(PreferencesStore &store, PrinterModel model);
// Also makes the network printer the local printer type.
void savePrinterConfig(PreferencesStore &store, const QString &address, int port);
// Also makes the Windows printer the local printer type and turns the backend's printers off.
void saveUsbPrinterConfig(PreferencesStore &store, const QString &printerName);
// Forgets the Windows printer's name; the connection type stays as it is.
void clearUsbPrinterConfig(PreferencesStore &store);
void clearBluetoothPrinterConfig(PreferencesStore &store);
void saveCashDrawerPin(PreferencesStore &store, int pin);
void saveCashDrawerEnabled(PreferencesStore &store, bool enabled);
void saveLocalPrinterHandlesKitchenBar(PreferencesStore &store, bool handles);
