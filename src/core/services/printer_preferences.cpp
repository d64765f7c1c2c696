/*
 * Binds each printer setting to its key, its fallback and the way it is read from the store. The
 * helpers build reader functions, and the constructor hands one to each provider together with the
 * store. Fallbacks are applied inside the readers, so users of a provider get a plain value except
 * for the texts that may be absent.
 */
#include "core/services/printer_preferences.h"

#include "core/services/printer_preference_keys.h"

namespace {

namespace Keys = PrinterPreferenceKeys;
namespace Defaults = PrinterPreferenceDefaults;

PreferenceProvider<bool>::Reader boolean(const QString &key, bool fallback) {
    // Key and fallback are captured by value because the reader outlives this call.
    return [key, fallback](const PreferencesStore &store) { return store.getBool(key).value_or(fallback); };
}

PreferenceProvider<int>::Reader integer(const QString &key, int fallback) {
    // Only the type is converted, no range is checked: a stored port of 70000 is handed on as
    // 70000.
    return [key, fallback](const PreferencesStore &store) { return int(store.getInt(key).value_or(fallback)); };
}

PreferenceProvider<std::optional<QString>>::Reader optionalText(const QString &key) {
    // An absent key stays nullopt and an empty text is not turned into one, so users test for
    // both.
    return [key](const PreferencesStore &store) { return store.getString(key); };
}

} // namespace

PrinterPreferences::PrinterPreferences(PreferencesStore &store)
    : _useBackendPrinterSettings(store, boolean(Keys::useBackendPrinterSettings, Defaults::useBackendPrinterSettings)),
      _savedPrinterConnectionType(store,
                                  [](const PreferencesStore &s) {
                                      // The stored word is not checked here; one that is no known
                                      // kind fails the later comparisons, and no local printer is
                                      // chosen.
                                      return s.getString(Keys::printerConnectionType)
                                          .value_or(Defaults::printerConnectionType);
                                  }),
      _printerIp(store, optionalText(Keys::printerIp)),
      _printerPort(store, integer(Keys::printerPort, Defaults::printerPort)),
      _printerModel(store,
                    [](const PreferencesStore &s) {
                        // The optional is passed on whole, so the mapping function also decides
                        // what a missing model means.
                        return printerModelFromStorageValue(s.getString(Keys::printerModel));
                    }),
      _savedUsbPrinterDevice(store, optionalText(Keys::usbPrinterDevice)),
      _savedBluetoothPrinterId(store, optionalText(Keys::bluetoothPrinterId)),
      _savedBluetoothPrinterName(store, optionalText(Keys::bluetoothPrinterName)),
      _cashDrawerEnabled(store, boolean(Keys::cashDrawerEnabled, Defaults::cashDrawerEnabled)),
      _cashDrawerPin(store, integer(Keys::cashDrawerPin, Defaults::cashDrawerPin)),
      _localPrinterHandlesKitchenBar(
          store, boolean(Keys::localPrinterHandlesKitchenBar, Defaults::localPrinterHandlesKitchenBar)) {}
