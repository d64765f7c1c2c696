// The module's root object: what the core loads on first use (PlatformModules).
#include "core/platform/platform_module_interfaces.h"
#include "modules/bluetooth/qt_bluetooth_low_energy.h"

#include <QObject>

class QtBluetoothModule final : public QObject, public BluetoothModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KPOS_BLUETOOTH_MODULE_IID)
    Q_INTERFACES(BluetoothModule)
public:
    std::unique_ptr<BluetoothLowEnergy> makeBluetooth() override { return std::make_unique<QtBluetoothLowEnergy>(); }
};

#include "qt_bluetooth_module.moc"
