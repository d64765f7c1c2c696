/*
 * Answers Bluetooth Low Energy calls through Qt's local device and discovery agent. Except for
 * isSupported(), each operation first checks for an adapter and throws when there is none. The
 * first scan creates the agent, which later scans reuse, and its findings go out through
 * scanResults().
 */
#include "modules/bluetooth/qt_bluetooth_low_energy.h"

#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothLocalDevice>

namespace {

const QString unsupported = QStringLiteral("Bluetooth Low Energy is not supported on this platform");

bool hasAdapter() { return !QBluetoothLocalDevice::allDevices().isEmpty(); }

void requireAdapter() {
    if (!hasAdapter())
        throw BluetoothUnsupportedError(unsupported);
}

} // namespace

QtBluetoothLowEnergy::QtBluetoothLowEnergy() = default;
// Defined here because destroying the unique_ptr needs the complete agent type, which the header
// only forward-declares.
QtBluetoothLowEnergy::~QtBluetoothLowEnergy() = default;

QCoro::Task<bool> QtBluetoothLowEnergy::isSupported() { co_return hasAdapter(); }

QCoro::Task<bool> QtBluetoothLowEnergy::isAdapterOn() {
    requireAdapter();
    QBluetoothLocalDevice adapter;
    // Any mode other than powered off counts as on, for example connectable without being
    // discoverable.
    co_return adapter.isValid() && adapter.hostMode() != QBluetoothLocalDevice::HostPoweredOff;
}

QCoro::Task<> QtBluetoothLowEnergy::turnOn() {
    requireAdapter();
    QBluetoothLocalDevice adapter;
    adapter.powerOn();
    co_return;
}

QCoro::Task<> QtBluetoothLowEnergy::startScan() {
    requireAdapter();
    // The signals are connected once, together with the agent; connecting on each start would
    // publish every finding several times.
    if (!_agent) {
        _agent = std::make_unique<QBluetoothDeviceDiscoveryAgent>();
        // Each publication carries the full list found so far, not just the new device, and two
        // devices with the same name appear twice.
        const auto publishNames = [this] {
            QStringList names;
            for (const QBluetoothDeviceInfo &device : _agent->discoveredDevices())
                names.append(device.name());
            scanResults().publish(names);
        };
        QObject::connect(_agent.get(), &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, &scanResults(), publishNames);
        QObject::connect(_agent.get(), &QBluetoothDeviceDiscoveryAgent::deviceUpdated, &scanResults(), publishNames);
    }
    _agent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    // An error already set when start() returns is thrown to the caller.
    if (_agent->error() != QBluetoothDeviceDiscoveryAgent::NoError)
        throw BluetoothUnsupportedError(_agent->errorString());
    co_return;
}

QCoro::Task<> QtBluetoothLowEnergy::stopScan() {
    requireAdapter();
    if (_agent)
        _agent->stop();
    co_return;
}
