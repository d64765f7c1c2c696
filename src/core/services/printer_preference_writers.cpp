/*
 * Saves printer settings to the preferences store and turns each refused write into an exception.
 * The public functions go through small put and remove helpers, which pass the store's answer to
 * check. Where a function writes several keys there is no rollback, so the order of the writes
 * decides what a failure leaves behind.
 */
#include "core/services/printer_preference_writers.h"

#include "core/services/printer_preference_keys.h"
#include "core/utils/preferences_store.h"

namespace {

namespace Keys = PrinterPreferenceKeys;

// Takes the store's bool answer and the key, so the exception text can name the setting that was
// not saved.
void check(bool written, const QString &key) {
    if (!written)
        throw PreferenceWriteError(QStringLiteral("Preference %1 could not be saved").arg(key).toStdString());
}

void putBool(PreferencesStore &store, const QString &key, bool value) { check(store.setBool(key, value), key); }
void putInt(PreferencesStore &store, const QString &key, int value) { check(store.setInt(key, value), key); }
void putString(PreferencesStore &store, const QString &key, const QString &value) {
    check(store.setString(key, value), key);
}
void removeKey(PreferencesStore &store, const QString &key) { check(store.remove(key), key); }

} // namespace

void saveUseBackendPrinterSettings(PreferencesStore &store, bool useBackend) {
    putBool(store, Keys::useBackendPrinterSettings, useBackend);
}

void savePrinterConnectionType(PreferencesStore &store, const QString &connectionType) {
    putString(store, Keys::printerConnectionType, connectionType);
}

void savePrinterModel(PreferencesStore &store, PrinterModel model) {
    putString(store, Keys::printerModel, printerModelStorageValue(model));
}

void savePrinterConfig(PreferencesStore &store, const QString &address, int port) {
    putString(store, Keys::printerIp, address);
    putInt(store, Keys::printerPort, port);
    // The type comes last: if the address or the port is refused, the exception leaves the saved
    // connection type as it was.
    putString(store, Keys::printerConnectionType, PrinterConnectionType::network);
}

void saveUsbPrinterConfig(PreferencesStore &store, const QString &printerName) {
    putString(store, Keys::usbPrinterDevice, printerName);
    // Reached only once the name is stored, so the type is not switched to USB for a name that was
    // refused.
    putString(store, Keys::printerConnectionType, PrinterConnectionType::usb);
    putBool(store, Keys::useBackendPrinterSettings, false);
}

void clearUsbPrinterConfig(PreferencesStore &store) { removeKey(store, Keys::usbPrinterDevice); }

void clearBluetoothPrinterConfig(PreferencesStore &store) {
    // The name goes first because the Bluetooth reconnect searches by name; if removing the id is
    // then refused, no stored name is left to look for.
    removeKey(store, Keys::bluetoothPrinterName);
    removeKey(store, Keys::bluetoothPrinterId);
}

void saveCashDrawerPin(PreferencesStore &store, int pin) { putInt(store, Keys::cashDrawerPin, pin); }

void saveCashDrawerEnabled(PreferencesStore &store, bool enabled) {
    putBool(store, Keys::cashDrawerEnabled, enabled);
}

void saveLocalPrinterHandlesKitchenBar(PreferencesStore &store, bool handles) {
    putBool(store, Keys::localPrinterHandlesKitchenBar, handles);
}
