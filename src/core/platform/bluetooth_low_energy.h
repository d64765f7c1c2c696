#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <stdexcept>

// A call the Bluetooth interface cannot carry out here (no adapter, no Bluetooth stack).
class BluetoothUnsupportedError : public std::runtime_error {
public:
    explicit BluetoothUnsupportedError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// The platform's stream of scan results: every list of the device names seen so far replaces
// the one before; lists may still arrive after a scan has stopped.
class BluetoothScanResults : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void publish(const QStringList &deviceNames) { emit resultsChanged(deviceNames); }

signals:
    void resultsChanged(const QStringList &deviceNames);
};

// What the printer code asks of the platform's Bluetooth Low Energy interface: whether there is
// an adapter, whether it is on, switching it on, and starting and stopping a device scan. The
// calls that act on the adapter throw when there is none. What a scan finds arrives on
// scanResults().
class BluetoothLowEnergy {
public:
    virtual ~BluetoothLowEnergy() = default;
    virtual QCoro::Task<bool> isSupported() = 0;
    // The adapter's state as first reported: true when switched on.
    virtual QCoro::Task<bool> isAdapterOn() = 0;
    virtual QCoro::Task<> turnOn() = 0;
    // Scans with the defaults: no time limit, no filter.
    virtual QCoro::Task<> startScan() = 0;
    virtual QCoro::Task<> stopScan() = 0;

    BluetoothScanResults &scanResults() { return _scanResults; }

private:
    BluetoothScanResults _scanResults;
};
