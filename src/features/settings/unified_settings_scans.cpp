#include "features/settings/unified_settings_state.h"

// The USB and Bluetooth printer scans of the printer tab.

QCoro::Task<> UnifiedSettingsState::_checkBluetoothSupport() { co_return; }
QCoro::Task<> UnifiedSettingsState::_scanUsbDevices() { co_return; }
QCoro::Task<> UnifiedSettingsState::_reconnectUsbPrinter(UsbPrinterDevice) { co_return; }
QCoro::Task<> UnifiedSettingsState::_connectUsbPrinter(UsbPrinterDevice) { co_return; }
QCoro::Task<> UnifiedSettingsState::_disconnectUsbPrinter() { co_return; }
QCoro::Task<> UnifiedSettingsState::_startBluetoothScan() { co_return; }
QCoro::Task<> UnifiedSettingsState::_disconnectBluetoothPrinter() { co_return; }
void UnifiedSettingsState::scanUsbDevices() {}
void UnifiedSettingsState::connectUsbPrinter(const QString &) {}
void UnifiedSettingsState::disconnectUsbPrinter() {}
void UnifiedSettingsState::startBluetoothScan() {}
void UnifiedSettingsState::disconnectBluetoothPrinter() {}
