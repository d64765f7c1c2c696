#pragma once

#include "core/services/preference_provider.h"
#include "core/services/printing/printer_model.h"

#include <QString>
#include <optional>

// The providers of the device-local printer settings. Each reads its key once and keeps the
// value for the run; the writers (printer_preference_writers.h) never refresh them, so a
// caller that wants the rest of the app to see a new value invalidates the provider.
class PrinterPreferences {
public:
    explicit PrinterPreferences(PreferencesStore &store);
    PrinterPreferences(const PrinterPreferences &) = delete;
    PrinterPreferences &operator=(const PrinterPreferences &) = delete;

    PreferenceProvider<bool> &useBackendPrinterSettingsProvider() { return _useBackendPrinterSettings; }
    PreferenceProvider<QString> &savedPrinterConnectionTypeProvider() { return _savedPrinterConnectionType; }
    PreferenceProvider<std::optional<QString>> &printerIpProvider() { return _printerIp; }
    PreferenceProvider<int> &printerPortProvider() { return _printerPort; }
    PreferenceProvider<PrinterModel> &printerModelProvider() { return _printerModel; }
    PreferenceProvider<std::optional<QString>> &savedUsbPrinterDeviceProvider() { return _savedUsbPrinterDevice; }
    PreferenceProvider<std::optional<QString>> &savedBluetoothPrinterIdProvider() { return _savedBluetoothPrinterId; }
    PreferenceProvider<std::optional<QString>> &savedBluetoothPrinterNameProvider() { return _savedBluetoothPrinterName; }
    PreferenceProvider<bool> &cashDrawerEnabledProvider() { return _cashDrawerEnabled; }
    PreferenceProvider<int> &cashDrawerPinProvider() { return _cashDrawerPin; }
    PreferenceProvider<bool> &localPrinterHandlesKitchenBarProvider() { return _localPrinterHandlesKitchenBar; }

private:
    PreferenceProvider<bool> _useBackendPrinterSettings;
    PreferenceProvider<QString> _savedPrinterConnectionType;
    PreferenceProvider<std::optional<QString>> _printerIp;
    PreferenceProvider<int> _printerPort;
    PreferenceProvider<PrinterModel> _printerModel;
    PreferenceProvider<std::optional<QString>> _savedUsbPrinterDevice;
    PreferenceProvider<std::optional<QString>> _savedBluetoothPrinterId;
    PreferenceProvider<std::optional<QString>> _savedBluetoothPrinterName;
    PreferenceProvider<bool> _cashDrawerEnabled;
    PreferenceProvider<int> _cashDrawerPin;
    PreferenceProvider<bool> _localPrinterHandlesKitchenBar;
};
