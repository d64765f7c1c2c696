#pragma once

#include <QCoroTask>

class BluetoothLowEnergy;

// The Bluetooth printer kind: checks and switches on the adapter and scans for devices. There is
// no way to connect to or print on a Bluetooth printer, so it is never connected and its one
// print operation reports failure. Only startScan and stopScan pass errors on.
class BluetoothPrinterService {
public:
    explicit BluetoothPrinterService(BluetoothLowEnergy &bluetooth) : _bluetooth(bluetooth) {}

    bool isConnected() const { return _isConnected; }

    QCoro::Task<bool> isBluetoothEnabled();
    QCoro::Task<> requestBluetoothEnable();
    QCoro::Task<> startScan();
    QCoro::Task<> stopScan();
    void disconnectPrinter();
    QCoro::Task<bool> printTest();

private:
    BluetoothLowEnergy &_bluetooth;
    bool _isConnected = false;
};
