#pragma once

#include "core/services/printing/printer_model.h"
#include "core/services/printing/usb_printer_device.h"
#include "shared/widgets/screen_state.h"

#include <QCoroTask>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>
#include <optional>

class BluetoothPrinterService;
class PrinterService;
class UsbPrinterService;

// The settings screen ("/settings"): where this device prints (the branch's printer or a local
// network, USB or Bluetooth printer, its paper width, kitchen and bar slips, the cash drawer),
// the device switches and the server in use. The printer values are a copy of the printer
// preferences, loaded when the screen opens; every control stores its value, invalidates the
// preference's provider (so the next print job uses it) and only then shows it. The screen owns
// a USB and a Bluetooth printer service of its own for its tests and scans; closing it
// disconnects those two and nothing else. Declared inside UnifiedSettingsScreen.qml.
class UnifiedSettingsScreenState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // Printer tab.
    Q_PROPERTY(QString ipText READ ipText WRITE setIpText NOTIFY changed)
    Q_PROPERTY(QString portText READ portText WRITE setPortText NOTIFY changed)
    Q_PROPERTY(QStringList modelLabels READ modelLabels CONSTANT)
    Q_PROPERTY(int selectedModel READ selectedModelIndex NOTIFY changed)
    Q_PROPERTY(QString connectionType READ connectionType NOTIFY changed)
    // The stored type is one of "network", "usb" and "bluetooth" (else no model choice, no card).
    Q_PROPERTY(bool knownConnectionType READ knownConnectionType NOTIFY changed)
    Q_PROPERTY(bool useBackendPrinter READ useBackendPrinter NOTIFY changed)
    Q_PROPERTY(bool localPrinterHandlesKitchenBar READ localPrinterHandlesKitchenBar NOTIFY changed)
    Q_PROPERTY(bool cashDrawerEnabled READ cashDrawerEnabled NOTIFY changed)
    Q_PROPERTY(int cashDrawerPin READ cashDrawerPin NOTIFY changed)
    Q_PROPERTY(bool isTesting READ isTesting NOTIFY changed)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
    Q_PROPERTY(QVariantMap backendPrinter READ backendPrinter NOTIFY backendPrinterChanged)
    // USB card: the screen's own service and the last scan.
    Q_PROPERTY(bool isScanningUsb READ isScanningUsb NOTIFY changed)
    Q_PROPERTY(bool isConnectingUsb READ isConnectingUsb NOTIFY changed)
    Q_PROPERTY(QVariantList usbDevices READ usbDeviceRows NOTIFY changed)
    Q_PROPERTY(bool usbConnected READ usbConnected NOTIFY changed)
    Q_PROPERTY(QString usbConnectedName READ usbConnectedName NOTIFY changed)
    Q_PROPERTY(QString usbConnectedDriver READ usbConnectedDriver NOTIFY changed)
    // Why the last USB scan listed nothing ("CUPS-Programme fehlen (lpstat) – …"); empty when it ran.
    Q_PROPERTY(QString usbScanProblem READ usbScanProblem NOTIFY changed)
    // Bluetooth card.
    Q_PROPERTY(bool bluetoothAvailable READ bluetoothAvailable NOTIFY changed)
    Q_PROPERTY(bool isScanningBluetooth READ isScanningBluetooth NOTIFY changed)
    Q_PROPERTY(QString savedBluetoothName READ savedBluetoothNameText NOTIFY changed)
    Q_PROPERTY(QStringList bluetoothScanResults READ bluetoothScanResults NOTIFY changed)
    // Device tab: each row follows only its own value.
    Q_PROPERTY(QVariantMap lockAfterCheckout READ lockAfterCheckout NOTIFY lockAfterCheckoutChanged)
    Q_PROPERTY(QVariantMap showAllCategories READ showAllCategories NOTIFY showAllCategoriesChanged)
    Q_PROPERTY(QString serverText READ serverText NOTIFY serverTextChanged)
public:
    explicit UnifiedSettingsScreenState(QObject *parent = nullptr);
    ~UnifiedSettingsScreenState() override;

    QString ipText() const { return _ipText; }
    void setIpText(const QString &text);
    QString portText() const { return _portText; }
    void setPortText(const QString &text);
    QStringList modelLabels() const;
    PrinterModel selectedModel() const { return _selectedModel; }
    int selectedModelIndex() const { return static_cast<int>(_selectedModel); }
    QString connectionType() const { return _connectionType; }
    bool knownConnectionType() const;
    bool useBackendPrinter() const { return _useBackendPrinter; }
    bool localPrinterHandlesKitchenBar() const { return _localPrinterHandlesKitchenBar; }
    bool cashDrawerEnabled() const { return _cashDrawerEnabled; }
    int cashDrawerPin() const { return _cashDrawerPin; }
    std::optional<QString> savedUsbDeviceName() const { return _savedUsbDeviceName; }
    std::optional<QString> savedBluetoothName() const { return _savedBluetoothName; }
    QString savedBluetoothNameText() const { return _savedBluetoothName.value_or(QString()); }
    bool isTesting() const { return _isTesting; }
    bool isSaving() const { return _isSaving; }
    QVariantMap backendPrinter() const;

    bool isScanningUsb() const { return _isScanningUsb; }
    bool isConnectingUsb() const { return _isConnectingUsb; }
    QList<UsbPrinterDevice> usbDevices() const { return _usbDevices; }
    QVariantList usbDeviceRows() const;
    bool usbConnected() const;
    QString usbConnectedName() const;
    QString usbConnectedDriver() const;
    QString usbScanProblem() const;
    // The screen's own USB printer service (none before the state is bound).
    UsbPrinterService *usbPrinterService() const { return _usbPrinterService; }

    bool bluetoothAvailable() const { return _bluetoothAvailable; }
    bool bluetoothEnabled() const { return _bluetoothEnabled; }
    bool isScanningBluetooth() const { return _isScanningBluetooth; }
    QStringList bluetoothScanResults() const { return _bluetoothScanResults; }

    QVariantMap lockAfterCheckout() const;
    QVariantMap showAllCategories() const;
    QString serverText() const;

    // The back arrow.
    Q_INVOKABLE void back();

    // Controls of the printer tab: each stores its value, invalidates its provider and then
    // shows the value; a refused write keeps the old one and says nothing.
    Q_INVOKABLE void setUseBackendPrinter(bool useBackend);
    Q_INVOKABLE void setConnectionType(const QString &connectionType);
    Q_INVOKABLE void setSelectedModel(int modelIndex);
    Q_INVOKABLE void setLocalPrinterHandlesKitchenBar(bool handles);
    Q_INVOKABLE void setCashDrawerEnabled(bool enabled);
    Q_INVOKABLE void setCashDrawerPin(int pin);
    // "Speichern" on the network card.
    Q_INVOKABLE void saveConfig();

    // Buttons of the printer tests and scans.
    Q_INVOKABLE void testBackendPrinter();
    Q_INVOKABLE void testPrinter();
    Q_INVOKABLE void testCashDrawer();
    Q_INVOKABLE void testUsbPrinter();
    Q_INVOKABLE void testBluetoothPrinter();
    Q_INVOKABLE void scanUsbDevices();
    Q_INVOKABLE void connectUsbPrinter(const QString &deviceName);
    Q_INVOKABLE void disconnectUsbPrinter();
    Q_INVOKABLE void startBluetoothScan();
    Q_INVOKABLE void disconnectBluetoothPrinter();

    // Device tab switches.
    Q_INVOKABLE void setLockAfterCheckout(bool on);
    Q_INVOKABLE void setShowAllCategories(bool on);

    // How long a Bluetooth scan runs (tests shorten it).
    void setBluetoothScanDuration(std::chrono::milliseconds duration) { _bluetoothScanDuration = duration; }

signals:
    void changed();
    void backendPrinterChanged();
    void lockAfterCheckoutChanged();
    void showAllCategoriesChanged();
    void serverTextChanged();

protected:
    void start() override;

private:
    // The operations behind the buttons and the opening.
    QCoro::Task<> _loadCurrentConfig();
    void _checkSunmiPrinter();
    QCoro::Task<> _checkBluetoothSupport();
    QCoro::Task<> _scanUsbDevices();
    QCoro::Task<> _reconnectUsbPrinter(UsbPrinterDevice device);
    QCoro::Task<> _connectUsbPrinter(UsbPrinterDevice device);
    QCoro::Task<> _disconnectUsbPrinter();
    QCoro::Task<> _startBluetoothScan();
    QCoro::Task<> _disconnectBluetoothPrinter();
    void _saveConfig();
    QCoro::Task<> _setLockAfterCheckout(bool on);
    QCoro::Task<> _setShowAllCategories(bool on);

    QCoro::Task<> _testBackendPrinter();
    QCoro::Task<> _testPrinter();
    QCoro::Task<> _testCashDrawer();
    QCoro::Task<> _testUsbPrinter();
    QCoro::Task<> _testBluetoothPrinter();
    // Prints the demo receipt on `service` and says how it went, under "Test-Druck (<label>)".
    QCoro::Task<> _runTestDruck(PrinterService service, QString label);
    QCoro::Task<bool> _printDemoReceipt(PrinterService service);

    // Shows an error toast while the screen is shown.
    void _showError(const QString &message);

    // A toast with the type of a snack bar's colour (none: information).
    void showToast(const QString &text, std::optional<QColor> color,
                   std::chrono::milliseconds duration = std::chrono::milliseconds(4000));
    // Stores one printer choice, invalidates its provider and then shows it; false when the store
    // refused the value (logged only).
    template <typename Write, typename Invalidate, typename Show>
    bool storeChoice(const QString &what, Write write, Invalidate invalidate, Show show);
    void watchBackendPrinter();
    void setTesting(bool testing);
    void invalidateUsbChoice();
    void releaseSharedUsbPrinterUnlessStored();
    std::optional<QString> selectedBranchId() const;

    QString _ipText = QStringLiteral("192.168.1.11");
    QString _portText = QStringLiteral("9100");
    PrinterModel _selectedModel = PrinterModel::tmM30;
    QString _connectionType = QStringLiteral("network");
    bool _useBackendPrinter = true;
    bool _localPrinterHandlesKitchenBar = true;
    bool _cashDrawerEnabled = false;
    int _cashDrawerPin = 0;
    std::optional<QString> _savedUsbDeviceName;
    std::optional<QString> _savedBluetoothName;
    bool _isTesting = false;
    bool _isSaving = false;
    bool _isScanningUsb = false;
    bool _isConnectingUsb = false;
    QList<UsbPrinterDevice> _usbDevices;
    bool _bluetoothAvailable = false;
    bool _bluetoothEnabled = false;
    bool _isScanningBluetooth = false;
    QStringList _bluetoothScanResults;
    bool _hasBuiltInPrinter = false;
    bool _followsBluetoothResults = false;
    std::chrono::milliseconds _bluetoothScanDuration{10000};
    QString _watchedBranchId;
    UsbPrinterService *_usbPrinterService = nullptr; // a child of this state
    // Shared with the operations that run on it, so one that outlives the screen still has it.
    std::shared_ptr<BluetoothPrinterService> _bluetoothPrinterService;
};
