/*
 * Fixes the key strings under which the device's printer settings are stored and the values
 * readers fall back to when a key is absent. Writers and readers both take their keys from here,
 * so the two sides stay in step. The address, USB and Bluetooth texts have no default and read as
 * no value; a missing model is left to printerModelFromStorageValue.
 */
#pragma once

#include <QString>

// The device-local printer settings in the preferences store, with their values when absent.
namespace PrinterPreferenceKeys {

inline const QString useBackendPrinterSettings = QStringLiteral("use_backend_printer_settings");
inline const QString printerConnectionType = QStringLiteral("printer_connection_type");
inline const QString printerIp = QStringLiteral("printer_ip");
inline const QString printerPort = QStringLiteral("printer_port");
inline const QString printerModel = QStringLiteral("printer_model");
inline const QString usbPrinterDevice = QStringLiteral("usb_printer_device");
inline const QString bluetoothPrinterId = QStringLiteral("bluetooth_printer_id");
inline const QString bluetoothPrinterName = QStringLiteral("bluetooth_printer_name");
inline const QString cashDrawerEnabled = QStringLiteral("cash_drawer_enabled");
inline const QString cashDrawerPin = QStringLiteral("cash_drawer_pin");
inline const QString localPrinterHandlesKitchenBar = QStringLiteral("local_printer_handles_kitchen_bar");

} // namespace PrinterPreferenceKeys

// The kinds of local printer stored under printer_connection_type.
namespace PrinterConnectionType {
// Stored as text and compared as text, so changing a word makes a choice already saved on a device
// match no kind of printer.
inline const QString network = QStringLiteral("network");
inline const QString usb = QStringLiteral("usb");
inline const QString bluetooth = QStringLiteral("bluetooth");
} // namespace PrinterConnectionType

namespace PrinterPreferenceDefaults {
constexpr bool useBackendPrinterSettings = true;
// Copies a constant defined further up; it has to stay below PrinterConnectionType to be
// initialised after it.
inline const QString printerConnectionType = PrinterConnectionType::network;
constexpr int printerPort = 9100;
constexpr bool cashDrawerEnabled = false;
constexpr int cashDrawerPin = 0; // connector pin 2
constexpr bool localPrinterHandlesKitchenBar = true;
} // namespace PrinterPreferenceDefaults
