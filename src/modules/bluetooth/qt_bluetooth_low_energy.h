#pragma once

#include "core/platform/bluetooth_low_energy.h"

#include <memory>

class QBluetoothDeviceDiscoveryAgent;

// The interface on QtBluetooth: the first local adapter, and a low-energy discovery agent for
// the scan. Without an adapter every call that needs one throws BluetoothUnsupportedError.
class QtBluetoothLowEnergy final : public BluetoothLowEnergy {
public:
    QtBluetoothLowEnergy();
    ~QtBluetoothLowEnergy() override;

    QCoro::Task<bool> isSupported() override;
    QCoro::Task<bool> isAdapterOn() override;
    QCoro::Task<> turnOn() override;
    QCoro::Task<> startScan() override;
    QCoro::Task<> stopScan() override;

private:
    std::unique_ptr<QBluetoothDeviceDiscoveryAgent> _agent;
};
