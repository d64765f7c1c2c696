#pragma once

#include "core/platform/bluetooth_low_energy.h"

#include <QCoroTimer>
#include <QTimer>

// The Bluetooth interface of a test device: with or without an adapter, switched on or off, and
// a scan that can be made to fail. Its check answers on a later turn of the event loop, as a
// platform's would. It counts what it was asked; tests publish scan results through
// scanResults().
class FakeBluetoothLowEnergy final : public BluetoothLowEnergy {
public:
    bool hasAdapter = false;
    bool adapterOn = false;
    bool turnOnWorks = true; // an adapter that is off switches on when asked
    bool scanFails = false;

    int checks = 0;
    int turnOnRequests = 0;
    int scanStarts = 0;
    int scanStops = 0;

    QCoro::Task<bool> isSupported() override {
        ++checks;
        QTimer later;
        later.setSingleShot(true);
        later.start(0);
        co_await later;
        co_return hasAdapter;
    }
    QCoro::Task<bool> isAdapterOn() override {
        requireAdapter();
        co_return adapterOn;
    }
    QCoro::Task<> turnOn() override {
        ++turnOnRequests;
        requireAdapter();
        if (turnOnWorks)
            adapterOn = true;
        co_return;
    }
    QCoro::Task<> startScan() override {
        ++scanStarts;
        requireAdapter();
        if (scanFails || !adapterOn)
            throw BluetoothUnsupportedError(QStringLiteral("scan refused"));
        co_return;
    }
    QCoro::Task<> stopScan() override {
        ++scanStops;
        requireAdapter();
        co_return;
    }

private:
    void requireAdapter() const {
        if (!hasAdapter)
            throw BluetoothUnsupportedError(QStringLiteral("Bluetooth Low Energy is not supported on this platform"));
    }
};
