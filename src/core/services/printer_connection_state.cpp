/*
 * Keeps a connected flag and device name per kind of printer; both are stored before the shared
 * signal goes out, so listeners read a matching pair, and an unchanged pair emits nothing.
 */
#include "core/services/printer_connection_state.h"

void PrinterConnectionState::setUsbPrinter(bool connected, const QString &deviceName) {
    if (_usbConnected == connected && _usbDeviceName == deviceName)
        return;
    _usbConnected = connected;
    _usbDeviceName = deviceName;
    emit changed();
}

void PrinterConnectionState::setBluetoothPrinter(bool connected, const QString &deviceName) {
    if (_bluetoothConnected == connected && _bluetoothDeviceName == deviceName)
        return;
    _bluetoothConnected = connected;
    _bluetoothDeviceName = deviceName;
    emit changed();
}
