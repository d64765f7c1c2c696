/*
 * Carries the USB and Bluetooth work of the settings screen as coroutines, each started through
 * runTask by a plain method that the view calls or by the opening of the screen. Progress lives in
 * member flags and lists, and changed() tells the view to read them again. A coroutine that waits
 * holds a QPointer to the state and checks it before it touches members again. After a USB choice
 * the order counts: the preferences are written, then the cached providers invalidated, then the
 * shared service is compared with the stored name. Automatic reconnects report to the log, while
 * actions taken by hand also answer with a toast.
 */
#include "features/settings/unified_settings_screen_state.h"

#include "core/app_services.h"
#include "core/error/caught_error_text.h"
#include "core/network/app_error.h"
#include "core/platform/bluetooth_low_energy.h"
#include "core/services/bluetooth_printer_service.h"
#include "core/services/printer_connection_state.h"
#include "core/services/printer_preference_keys.h"
#include "core/services/printer_preference_writers.h"
#include "core/services/printer_preferences.h"
#include "core/services/usb_printer_service.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "features/settings/settings_colors.h"

#include <QPointer>
#include <QCoroTimer>
#include <QTimer>
#include <algorithm>

// The USB and Bluetooth printers of the printer tab: the USB scan with the reconnect of the
// saved printer, connecting and disconnecting by hand, and the Bluetooth check, scan and
// disconnect. What is connected here is the screen's own service; the rest of the app learns of
// a choice through the stored preferences and the shared connection state.

namespace {
const QString unifiedSettingsScansComponent = QStringLiteral("Settings");
} // namespace

void UnifiedSettingsScreenState::scanUsbDevices() {
    // The coroutine raises this flag before its first wait, so a second press during a scan is
    // dropped here.
    if (!_isScanningUsb)
        runTask(_scanUsbDevices(), unifiedSettingsScansComponent);
}

void UnifiedSettingsScreenState::connectUsbPrinter(const QString &deviceName) {
    if (_isConnectingUsb)
        return;
    // The view hands back only a name, so the device is looked up in the last scan. If two devices
    // share a name the first one wins; a name that is no longer listed does nothing.
    const auto device = std::find_if(_usbDevices.cbegin(), _usbDevices.cend(),
                                     [&](const UsbPrinterDevice &candidate) { return candidate.name == deviceName; });
    // The coroutine takes the device by value: its copy stays valid when a new scan replaces
    // _usbDevices during the connection attempt.
    if (device != _usbDevices.cend())
        runTask(_connectUsbPrinter(*device), unifiedSettingsScansComponent);
}

void UnifiedSettingsScreenState::disconnectUsbPrinter() { runTask(_disconnectUsbPrinter(), unifiedSettingsScansComponent); }

void UnifiedSettingsScreenState::startBluetoothScan() {
    if (!_isScanningBluetooth)
        runTask(_startBluetoothScan(), unifiedSettingsScansComponent);
}

void UnifiedSettingsScreenState::disconnectBluetoothPrinter() { runTask(_disconnectBluetoothPrinter(), unifiedSettingsScansComponent); }

// The printer choice reads these through cached providers: it sees the new printer only once
// they are invalidated.
void UnifiedSettingsScreenState::invalidateUsbChoice() {
    // Call this after the preferences are written. A reader that reloads between invalidation and
    // write would cache the old value again.
    PrinterPreferences &providers = services().printerPreferences();
    providers.savedUsbPrinterDeviceProvider().invalidate();
    providers.savedPrinterConnectionTypeProvider().invalidate();
    providers.useBackendPrinterSettingsProvider().invalidate();
}

// The shared USB service prints every USB job and is handed out at once while connected. Once
// the stored printer changed, a connection to another printer would keep receipts going to a
// printer just replaced or removed: it lets go, and the next job connects it by the stored name.
void UnifiedSettingsScreenState::releaseSharedUsbPrinterUnlessStored() {
    UsbPrinterService &shared = services().usbPrinterService();
    // Read from the store itself and not from a cached provider, so the comparison sees what was
    // written a moment ago.
    const std::optional<QString> stored = services().preferences().getString(PrinterPreferenceKeys::usbPrinterDevice);
    // With "A" connected, a stored "A" keeps the connection, while a stored "B" or no stored name
    // releases it. A shared service that is not connected is left alone.
    if (shared.isConnected() && (!stored || shared.connectedPrinterName() != stored)) {
        Log::line(unifiedSettingsScansComponent, QStringLiteral("Shared USB printer released: ") +
                                 shared.connectedPrinterName().value_or(QString()));
        // The disconnect is not awaited, so callers go on to update the screen at once.
        runTask(shared.disconnectPrinter(), unifiedSettingsScansComponent);
    }
}

QCoro::Task<> UnifiedSettingsScreenState::_scanUsbDevices() {
    if (!isBound() || !_usbPrinterService)
        co_return;
    // The state may be destroyed while the scan is awaited. The QPointer is then null, whereas a
    // plain this would dangle.
    QPointer<UnifiedSettingsScreenState> self(this);
    _isScanningUsb = true;
    emit changed();
    try {
        const QList<UsbPrinterDevice> devices = co_await _usbPrinterService->scanForPrinters();
        if (!self || !isShown())
            co_return;
        _usbDevices = devices;
        // The list is shown and the flag lowered before any reconnect, so a slow printer does not
        // keep the card in its scanning state.
        _isScanningUsb = false;
        emit changed();
        // The name as the configuration load left it when the list arrived.
        const std::optional<QString> saved = _savedUsbDeviceName;
        // The scan runs beside the configuration load. With no saved name, or one not loaded yet,
        // it ends with the list alone.
        if (saved && !saved->isEmpty()) {
            Log::line(unifiedSettingsScansComponent, QStringLiteral("Attempting to reconnect to saved USB printer: ") + *saved);
            // Caught at the end of this same method, so an empty scan with a saved printer becomes
            // a log line and not a toast.
            if (devices.isEmpty())
                throw AppError(QStringLiteral("No devices"));
            const auto device = std::find_if(devices.cbegin(), devices.cend(),
                                             [&](const UsbPrinterDevice &candidate) { return candidate.name == *saved; });
            if (device != devices.cend()) {
                Log::line(unifiedSettingsScansComponent, QStringLiteral("Found saved USB printer, reconnecting..."));
                // The reconnect catches its own exceptions, so a failed connection is not logged
                // as a scan error.
                co_await _reconnectUsbPrinter(*device);
            } else {
                Log::line(unifiedSettingsScansComponent, QStringLiteral("Saved USB printer ") + *saved +
                                         QStringLiteral(" is not in the scan results"));
            }
        }
    } catch (...) {
        Log::line(unifiedSettingsScansComponent, QStringLiteral("USB scan error: ") + exceptionText(std::current_exception()));
        // A failed scan arrives here with the flag still raised, and without this reset
        // scanUsbDevices() would refuse every later scan. After "No devices" the flag is already
        // down and the reset changes nothing.
        if (self && isShown()) {
            _isScanningUsb = false;
            emit changed();
        }
    }
}

// Relies on _scanUsbDevices() having checked the binding and the service. It writes no printer
// name, because the device was found by the saved one, and it reports only to the log.
QCoro::Task<> UnifiedSettingsScreenState::_reconnectUsbPrinter(UsbPrinterDevice device) {
    QPointer<UnifiedSettingsScreenState> self(this);
    try {
        const bool connected = co_await _usbPrinterService->connectToPrinter(device);
        if (connected && self && isShown()) {
            services().printerConnectionState().setUsbPrinter(true, device.name);
            // Only a device that prints on its USB printer moves off the branch's printer; with
            // another local type stored the USB printer would never be used, and receipts would
            // go to the local network printer or nowhere.
            if (_connectionType == PrinterConnectionType::usb) {
                saveUseBackendPrinterSettings(services().preferences(), false);
                _useBackendPrinter = false;
            }
            // Runs even when the switch above was not written, so the next reader loads all three
            // values afresh.
            invalidateUsbChoice();
            releaseSharedUsbPrinterUnlessStored();
            emit changed();
            Log::line(unifiedSettingsScansComponent, QStringLiteral("✅ Auto-reconnected to USB printer: ") + device.name);
        } else {
            Log::line(unifiedSettingsScansComponent, QStringLiteral("❌ Auto-reconnect failed for USB printer: ") + device.name);
        }
    } catch (...) {
        Log::line(unifiedSettingsScansComponent, QStringLiteral("Auto-reconnect error: ") + exceptionText(std::current_exception()));
    }
}

// Connects the printer picked by hand. A refusal (false) and an exception each give their own
// error toast, and neither outcome leaves the connecting flag raised while the screen is shown.
QCoro::Task<> UnifiedSettingsScreenState::_connectUsbPrinter(UsbPrinterDevice device) {
    if (!isBound() || !_usbPrinterService)
        co_return;
    QPointer<UnifiedSettingsScreenState> self(this);
    // Raised before the first wait: connectUsbPrinter() relies on it to keep a second attempt from
    // starting beside this one.
    _isConnectingUsb = true;
    emit changed();
    try {
        const bool connected = co_await _usbPrinterService->connectToPrinter(device);
        if (!self || !isShown())
            co_return;
        _isConnectingUsb = false;
        emit changed();
        if (!connected) {
            _showError(QStringLiteral("Verbindung fehlgeschlagen"));
            co_return;
        }
        services().printerConnectionState().setUsbPrinter(true, device.name);
        // The name must be in the store before releaseSharedUsbPrinterUnlessStored() runs below,
        // which compares the shared connection with it.
        saveUsbPrinterConfig(services().preferences(), device.name);
        // A choice by hand leaves the branch's printer whatever _connectionType holds; the
        // automatic reconnect does so only for the USB type.
        saveUseBackendPrinterSettings(services().preferences(), false);
        invalidateUsbChoice();
        releaseSharedUsbPrinterUnlessStored();
        // Set only after both writes went through. If one throws, the screen's copy keeps its
        // earlier value.
        _useBackendPrinter = false;
        emit changed();
        showToast(QStringLiteral("✅ Verbunden mit ") + device.name, SettingsColors::green);
    } catch (...) {
        if (self && isShown()) {
            _isConnectingUsb = false;
            emit changed();
            _showError(QStringLiteral("USB Verbindungsfehler: ") + caughtErrorText(std::current_exception()));
        }
    }
}

QCoro::Task<> UnifiedSettingsScreenState::_disconnectUsbPrinter() {
    if (!isBound() || !_usbPrinterService)
        co_return;
    QPointer<UnifiedSettingsScreenState> self(this);
    // The stored printer is forgotten only after this wait, and only if the screen is still shown;
    // otherwise the preferences stay as they were.
    co_await _usbPrinterService->disconnectPrinter();
    if (!self || !isShown())
        co_return;
    services().printerConnectionState().setUsbPrinter(false, QString());
    clearUsbPrinterConfig(services().preferences());
    // usbConnectedName() falls back to this name and the next scan would reconnect to it, so it
    // has to go together with the stored one.
    _savedUsbDeviceName.reset();
    invalidateUsbChoice();
    releaseSharedUsbPrinterUnlessStored();
    emit changed();
    showToast(QStringLiteral("USB Drucker getrennt"), SettingsColors::orange);
}

QCoro::Task<> UnifiedSettingsScreenState::_checkBluetoothSupport() {
    if (!isBound() || !_bluetoothPrinterService)
        co_return;
    QPointer<UnifiedSettingsScreenState> self(this);
    // A copy of the shared pointer keeps the service alive through the wait, even if the screen is
    // destroyed meanwhile.
    const std::shared_ptr<BluetoothPrinterService> bluetooth = _bluetoothPrinterService;
    bool available = false;
    bool enabled = false;
    try {
        enabled = co_await bluetooth->isBluetoothEnabled();
        // Reached only when the query did not throw. An adapter that is switched off gives
        // available true and enabled false; an exception leaves both false.
        available = true;
    } catch (...) {
        // The check answered nothing: the card says Bluetooth is not there.
    }
    if (!self || !isShown())
        co_return;
    _bluetoothAvailable = available;
    _bluetoothEnabled = enabled;
    emit changed();
}

QCoro::Task<> UnifiedSettingsScreenState::_startBluetoothScan() {
    if (!isBound() || !_bluetoothPrinterService)
        co_return;
    QPointer<UnifiedSettingsScreenState> self(this);
    const std::shared_ptr<BluetoothPrinterService> bluetooth = _bluetoothPrinterService;
    // Copied up front because the state may be gone by the time the timer is started.
    const std::chrono::milliseconds duration = _bluetoothScanDuration;
    _isScanningBluetooth = true;
    _bluetoothScanResults.clear();
    emit changed();
    // Connected once per state. A second connection on the next scan would handle each result list
    // twice.
    if (!_followsBluetoothResults) {
        // Results may still arrive after the scan; each list replaces the one shown.
        _followsBluetoothResults = true;
        // With this as the context object, Qt drops the connection when the state is destroyed, so
        // the captured pointer is not used afterwards.
        connect(&services().bluetooth().scanResults(), &BluetoothScanResults::resultsChanged, this,
                [this](const QStringList &names) {
                    if (!isShown())
                        return;
                    _bluetoothScanResults = names;
                    emit changed();
                });
    }
    try {
        if (!_bluetoothEnabled) {
            co_await bluetooth->requestBluetoothEnable();
            // Reads the flags again so the card shows what the request achieved. The scan below is
            // started whatever the answer is.
            if (self)
                co_await _checkBluetoothSupport();
        }
        // From here to the end of the try block only locals are used, so a scan that was started
        // is also stopped when the screen closes in between.
        co_await bluetooth->startScan();
        QTimer wait;
        wait.setSingleShot(true);
        wait.start(duration);
        // Suspends only this coroutine until the timer fires, after 10000 ms by default; the event
        // loop keeps running and delivers results meanwhile.
        co_await wait;
        co_await bluetooth->stopScan();
    } catch (...) {
        Log::line(unifiedSettingsScansComponent, QStringLiteral("Bluetooth scan error: ") + exceptionText(std::current_exception()));
    }
    if (self && isShown()) {
        _isScanningBluetooth = false;
        emit changed();
    }
}

// Contains no wait, so it runs through in one go and needs no QPointer.
QCoro::Task<> UnifiedSettingsScreenState::_disconnectBluetoothPrinter() {
    if (!isBound() || !_bluetoothPrinterService)
        co_return;
    _bluetoothPrinterService->disconnectPrinter();
    services().printerConnectionState().setBluetoothPrinter(false, QString());
    clearBluetoothPrinterConfig(services().preferences());
    PrinterPreferences &providers = services().printerPreferences();
    providers.savedBluetoothPrinterNameProvider().invalidate();
    providers.savedBluetoothPrinterIdProvider().invalidate();
    // The stored printer is already cleared at this point; only the screen's own copy and the
    // toast depend on the screen being shown.
    if (!isShown())
        co_return;
    _savedBluetoothName.reset();
    emit changed();
    showToast(QStringLiteral("Bluetooth Drucker getrennt"), SettingsColors::orange);
    co_return;
}
