/*
 * Passes adapter checks and scan requests on to BluetoothLowEnergy and logs how they went. The
 * adapter calls turn a std::exception into a log line, while the scan calls let it reach the
 * caller.
 */
#include "core/services/bluetooth_printer_service.h"

#include "core/platform/bluetooth_low_energy.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"

namespace {
const QString bluetoothPrinterServiceComponent = QStringLiteral("BluetoothPrinter");
}

QCoro::Task<bool> BluetoothPrinterService::isBluetoothEnabled() {
    try {
        // Support is asked first, so the adapter state is never queried on a device without
        // Bluetooth. False can mean unsupported, switched off or a failed check; only the log
        // tells a failure apart.
        if (!co_await _bluetooth.isSupported()) {
            Log::line(bluetoothPrinterServiceComponent, QStringLiteral("Bluetooth not supported"));
            co_return false;
        }
        co_return co_await _bluetooth.isAdapterOn();
    } catch (const std::exception &error) {
        Log::line(bluetoothPrinterServiceComponent, QStringLiteral("Bluetooth check error: ") + exceptionText(error));
        co_return false;
    }
}

QCoro::Task<> BluetoothPrinterService::requestBluetoothEnable() {
    try {
        // The task completes normally even when this fails, so a caller has to ask
        // isBluetoothEnabled to learn the outcome.
        co_await _bluetooth.turnOn();
    } catch (const std::exception &error) {
        Log::line(bluetoothPrinterServiceComponent, QStringLiteral("Enable Bluetooth error: ") + exceptionText(error));
    }
}

QCoro::Task<> BluetoothPrinterService::startScan() {
    co_await _bluetooth.startScan();
    // Reached only when the call above did not throw.
    Log::line(bluetoothPrinterServiceComponent, QStringLiteral("Scan started"));
}

QCoro::Task<> BluetoothPrinterService::stopScan() {
    co_await _bluetooth.stopScan();
    Log::line(bluetoothPrinterServiceComponent, QStringLiteral("Scan stopped"));
}

void BluetoothPrinterService::disconnectPrinter() {
    _isConnected = false;
    Log::line(bluetoothPrinterServiceComponent, QStringLiteral("Disconnected"));
}

QCoro::Task<bool> BluetoothPrinterService::printTest() {
    Log::line(bluetoothPrinterServiceComponent, QStringLiteral("❌ Not connected for test print"));
    co_return false;
}
