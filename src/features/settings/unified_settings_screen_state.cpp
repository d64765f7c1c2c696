/*
 * Sets up the settings screen, loads its values and handles the controls that need no scan.
 * start() creates the screen's printer services, connects the app-wide notifiers and launches the
 * opening tasks, whose results land in members that the view reads after changed(). The printer
 * switches share storeChoice(), which writes, invalidates and only then shows, while the address
 * and port are edited freely and stored together by saveConfig(). The device switches, the server
 * address and the branch's printer are not copied here but read from their services on demand,
 * each with a signal of its own. Getters that need the services check isBound(), since the view
 * can read them before start().
 */
#include "features/settings/unified_settings_screen_state.h"

#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/config/server_config_notifier.h"
#include "core/error/caught_error_text.h"
#include "core/error/message_center.h"
#include "core/error/snack_text.h"
#include "core/platform/sunmi_printer.h"
#include "core/routing/route_page.h"
#include "core/routing/route_paths.h"
#include "core/services/bluetooth_printer_service.h"
#include "core/services/device_switch_notifier.h"
#include "core/services/printer_preference_keys.h"
#include "core/services/printer_preference_writers.h"
#include "core/services/printer_preferences.h"
#include "core/services/printer_provider.h"
#include "core/services/usb_printer_service.h"
#include "core/utils/detached.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"
#include "features/settings/settings_colors.h"
#include "features/settings/settings_view_model.h"

#include <QPointer>

namespace {
const QString unifiedSettingsStateComponent = QStringLiteral("Settings");
} // namespace

UnifiedSettingsScreenState::UnifiedSettingsScreenState(QObject *parent) : ScreenState(parent) {}

// Both service pointers stay null until start() has run, so a state that never started has nothing
// to let go.
UnifiedSettingsScreenState::~UnifiedSettingsScreenState() {
    // Only the screen's own printer services let go; the shared connection state and the stored
    // preferences keep what the screen gave them.
    if (_usbPrinterService)
        runDetached(_usbPrinterService->disconnectPrinter(), unifiedSettingsStateComponent);
    if (_bluetoothPrinterService)
        _bluetoothPrinterService->disconnectPrinter();
}

void UnifiedSettingsScreenState::start() {
    AppServices &app = services();
    // Created before anything else because the Bluetooth check and the USB scan at the end of this
    // method return at once without them. The USB service gets this as its parent and is deleted
    // with the state.
    _usbPrinterService = new UsbPrinterService(app.processRunner(), app.rawSpooler(), app.printerPlatform(), this);
    _bluetoothPrinterService = std::make_shared<BluetoothPrinterService>(app.bluetooth());

    // A change of the session can bring another branch, so the watched branch is worked out again
    // each time.
    connect(&app.authState(), &AuthStateProvider::changed, this, &UnifiedSettingsScreenState::watchBackendPrinter);
    connect(app.printerProviders().branchDetailsProvider().notifier(), &KeyedCacheSignals::changed, this,
            [this](const QString &key) {
                // The notifier reports every branch key it holds; only the branch shown on this
                // screen concerns the panel.
                if (key == _watchedBranchId)
                    emit backendPrinterChanged();
            });
    // Called after the connections are made, so a load that finishes quickly is still noticed.
    watchBackendPrinter();
    connect(&app.deviceLockAfterCheckout(), &DeviceSwitchNotifier::changed, this,
            &UnifiedSettingsScreenState::lockAfterCheckoutChanged);
    connect(&app.deviceShowAllCategories(), &DeviceSwitchNotifier::changed, this,
            &UnifiedSettingsScreenState::showAllCategoriesChanged);
    connect(&app.serverConfig(), &ServerConfigNotifier::serverUrlChanged, this,
            &UnifiedSettingsScreenState::serverTextChanged);
    // The view read these rows before the services were known. The switches and the address may
    // have been loaded long before this screen opened and will not announce themselves again, so
    // the rows read them now.
    emit lockAfterCheckoutChanged();
    emit showAllCategoriesChanged();
    emit serverTextChanged();

    // The four run side by side; none waits for another.
    runTask(_loadCurrentConfig(), unifiedSettingsStateComponent);
    _checkSunmiPrinter();
    runTask(_checkBluetoothSupport(), unifiedSettingsStateComponent);
    // Calls the coroutine directly, past the check in scanUsbDevices(): nothing else has started a
    // scan yet, and the coroutine raises the flag itself.
    runTask(_scanUsbDevices(), unifiedSettingsStateComponent);
}

std::optional<QString> UnifiedSettingsScreenState::selectedBranchId() const {
    const AsyncValue<AuthState> &session = services().authState().value();
    // A session without data, without a branch or with an empty branch id all count as no branch,
    // so callers need to test only the optional.
    if (!session.data || !session.data->selectedBranchId || session.data->selectedBranchId->isEmpty())
        return std::nullopt;
    return session.data->selectedBranchId;
}

void UnifiedSettingsScreenState::watchBackendPrinter() {
    const std::optional<QString> branchId = selectedBranchId();
    // Set before the load is requested, so a change reported during that call already matches the
    // key. Without a branch it is empty.
    _watchedBranchId = branchId.value_or(QString());
    if (branchId)
        services().printerProviders().branchDetailsProvider().ensureLoaded(*branchId);
    // Sent at once, not only when the details arrive, so the panel leaves the former branch
    // immediately. The loaded details follow through the keyed signal connected in start().
    emit backendPrinterChanged();
}

QVariantMap UnifiedSettingsScreenState::backendPrinter() const {
    if (!isBound())
        return SettingsViewModel::backendPrinterPanel(std::nullopt, {});
    const std::optional<QString> branchId = selectedBranchId();
    // This only looks at what is there; watchBackendPrinter() is what requests the load. Without a
    // branch a default value goes to the panel.
    const AsyncValue<std::optional<Json>> details =
        branchId ? services().printerProviders().branchDetailsProvider().peek(*branchId)
                 : AsyncValue<std::optional<Json>>{};
    return SettingsViewModel::backendPrinterPanel(branchId, details);
}

// ---- Configuration load --------------------------------------------------------------------

QCoro::Task<> UnifiedSettingsScreenState::_loadCurrentConfig() {
    QPointer<UnifiedSettingsScreenState> self(this);
    PrinterPreferences &preferences = services().printerPreferences();
    try {
        // All ten reads start at once; the waits below only collect them.
        auto ipRead = preferences.printerIpProvider().read();
        auto portRead = preferences.printerPortProvider().read();
        auto modelRead = preferences.printerModelProvider().read();
        auto typeRead = preferences.savedPrinterConnectionTypeProvider().read();
        auto backendRead = preferences.useBackendPrinterSettingsProvider().read();
        auto usbRead = preferences.savedUsbPrinterDeviceProvider().read();
        auto bluetoothRead = preferences.savedBluetoothPrinterNameProvider().read();
        auto kitchenBarRead = preferences.localPrinterHandlesKitchenBarProvider().read();
        auto drawerRead = preferences.cashDrawerEnabledProvider().read();
        auto pinRead = preferences.cashDrawerPinProvider().read();
        // The order of these waits does not matter for speed: the reads are already running, so
        // together they take about as long as the slowest one.
        const std::optional<QString> ip = co_await std::move(ipRead);
        const int port = co_await std::move(portRead);
        const PrinterModel model = co_await std::move(modelRead);
        const QString type = co_await std::move(typeRead);
        const bool useBackend = co_await std::move(backendRead);
        const std::optional<QString> usbName = co_await std::move(usbRead);
        const std::optional<QString> bluetoothName = co_await std::move(bluetoothRead);
        const bool kitchenBar = co_await std::move(kitchenBarRead);
        const bool drawer = co_await std::move(drawerRead);
        const int pin = co_await std::move(pinRead);
        // Nothing is assigned before all ten values are there. If one read throws or the screen
        // closes, the members keep what they had and no mixed set is shown.
        if (!self || !isShown())
            co_return;
        // With no stored address the field keeps its preset text.
        if (ip && !ip->isEmpty())
            _ipText = *ip;
        _portText = QString::number(port);
        _selectedModel = model;
        // Taken over as stored, even if it is none of the three known types; knownConnectionType()
        // tells the view about that.
        _connectionType = type;
        _useBackendPrinter = useBackend;
        // _scanUsbDevices() reads this when its list arrives, to decide whether to reconnect.
        _savedUsbDeviceName = usbName;
        _savedBluetoothName = bluetoothName;
        _localPrinterHandlesKitchenBar = kitchenBar;
        _cashDrawerEnabled = drawer;
        _cashDrawerPin = pin;
        emit changed();
    } catch (...) {
        Log::line(unifiedSettingsStateComponent, QStringLiteral("Error loading printer config: ") +
                                 exceptionText(std::current_exception()));
    }
}

void UnifiedSettingsScreenState::_checkSunmiPrinter() {
    // The desktop stand-in reports no built-in printer; nothing on the screen offers one.
    _hasBuiltInPrinter = services().sunmiPrinter().isAvailable();
}

// ---- Messages --------------------------------------------------------------------------------

void UnifiedSettingsScreenState::showToast(const QString &text, std::optional<QColor> color,
                                     std::chrono::milliseconds duration) {
    // Callers may arrive here after a wait having checked only that the state exists; a message
    // from a screen no longer shown is dropped.
    if (!isShown())
        return;
    showAppToastText(services().messages(), text, color, duration);
}

void UnifiedSettingsScreenState::_showError(const QString &message) {
    showToast(message, SettingsColors::red);
}

// ---- Printer tab controls --------------------------------------------------------------------

void UnifiedSettingsScreenState::setIpText(const QString &text) {
    // Setting the same text emits nothing, which keeps a field bound in both directions from
    // triggering itself again.
    if (_ipText == text)
        return;
    _ipText = text;
    emit changed();
}

// Keeps whatever was typed, even text that is no port. The check comes in _saveConfig(), so a
// half-typed number is not rejected.
void UnifiedSettingsScreenState::setPortText(const QString &text) {
    if (_portText == text)
        return;
    _portText = text;
    emit changed();
}

QStringList UnifiedSettingsScreenState::modelLabels() const { return SettingsViewModel::modelLabels(); }

bool UnifiedSettingsScreenState::knownConnectionType() const {
    return _connectionType == PrinterConnectionType::network || _connectionType == PrinterConnectionType::usb ||
           _connectionType == PrinterConnectionType::bluetooth;
}

// Returns true only when the value was both stored and shown. False can also mean that the state
// is unbound, or that the value was stored but the screen is no longer shown. The three callables
// run before this returns, so callers may capture their parameters by reference.
template <typename Write, typename Invalidate, typename Show>
bool UnifiedSettingsScreenState::storeChoice(const QString &what, Write write, Invalidate invalidate, Show show) {
    if (!isBound())
        return false;
    try {
        // Only PreferenceWriteError is handled here; another exception passes on to the caller
        // before anything is invalidated or shown.
        write(services().preferences());
    } catch (const PreferenceWriteError &error) {
        Log::line(unifiedSettingsStateComponent, QStringLiteral("❌ Could not store ") + what + QStringLiteral(": ") +
                                 QString::fromUtf8(error.what()));
        emit changed(); // the control shows the value it had
        return false;
    }
    // Comes after the write, so a reload finds the new value, and before the check of the screen,
    // so the rest of the app gets it even if this screen is closing.
    invalidate(services().printerPreferences());
    if (!isShown())
        return false;
    show();
    emit changed();
    return true;
}

// Stores the flag alone; the connection type and the saved printers stay as they are, so switching
// back finds them again.
void UnifiedSettingsScreenState::setUseBackendPrinter(bool useBackend) {
    storeChoice(
        PrinterPreferenceKeys::useBackendPrinterSettings,
        [&](PreferencesStore &store) { saveUseBackendPrinterSettings(store, useBackend); },
        [](PrinterPreferences &providers) { providers.useBackendPrinterSettingsProvider().invalidate(); },
        [&] { _useBackendPrinter = useBackend; });
}

void UnifiedSettingsScreenState::setConnectionType(const QString &connectionType) {
    // Only the empty string is refused. Another unknown type would be stored and shown, and
    // knownConnectionType() would then be false.
    if (connectionType.isEmpty())
        return;
    storeChoice(
        PrinterPreferenceKeys::printerConnectionType,
        [&](PreferencesStore &store) { savePrinterConnectionType(store, connectionType); },
        [](PrinterPreferences &providers) { providers.savedPrinterConnectionTypeProvider().invalidate(); },
        [&] { _connectionType = connectionType; });
}

void UnifiedSettingsScreenState::setSelectedModel(int modelIndex) {
    // The upper bound relies on genericEscpos being the last enumerator: a model added after it
    // would be refused here. An index of -1, which a selection control gives for no choice, is
    // refused too.
    if (modelIndex < 0 || modelIndex > static_cast<int>(PrinterModel::genericEscpos))
        return;
    // The index is the enumerator's own value, the same number selectedModelIndex() gives to the
    // view.
    const auto model = static_cast<PrinterModel>(modelIndex);
    const bool shown = storeChoice(
        PrinterPreferenceKeys::printerModel, [&](PreferencesStore &store) { savePrinterModel(store, model); },
        [](PrinterPreferences &providers) { providers.printerModelProvider().invalidate(); },
        [&] { _selectedModel = model; });
    // The toast names the model only once it is stored; a refused write leaves just the log line.
    if (shown)
        showToast(QStringLiteral("Drucker-Modell: ") + SettingsViewModel::modelLabel(model), std::nullopt,
                  std::chrono::milliseconds(2000));
}

void UnifiedSettingsScreenState::setLocalPrinterHandlesKitchenBar(bool handles) {
    storeChoice(
        PrinterPreferenceKeys::localPrinterHandlesKitchenBar,
        [&](PreferencesStore &store) { saveLocalPrinterHandlesKitchenBar(store, handles); },
        [](PrinterPreferences &providers) { providers.localPrinterHandlesKitchenBarProvider().invalidate(); },
        [&] { _localPrinterHandlesKitchenBar = handles; });
}

// Leaves _cashDrawerPin alone, so the chosen pin is still there when the drawer is switched on
// again.
void UnifiedSettingsScreenState::setCashDrawerEnabled(bool enabled) {
    storeChoice(
        PrinterPreferenceKeys::cashDrawerEnabled,
        [&](PreferencesStore &store) { saveCashDrawerEnabled(store, enabled); },
        [](PrinterPreferences &providers) { providers.cashDrawerEnabledProvider().invalidate(); },
        [&] { _cashDrawerEnabled = enabled; });
}

void UnifiedSettingsScreenState::setCashDrawerPin(int pin) {
    // Only 0 and 1 are accepted; another number is ignored without a message and the shown pin
    // stays.
    if (pin != 0 && pin != 1)
        return;
    storeChoice(
        PrinterPreferenceKeys::cashDrawerPin, [&](PreferencesStore &store) { saveCashDrawerPin(store, pin); },
        [](PrinterPreferences &providers) { providers.cashDrawerPinProvider().invalidate(); },
        [&] { _cashDrawerPin = pin; });
}

void UnifiedSettingsScreenState::saveConfig() {
    // The save has no wait in it, so this matters for a call that comes in while changed() is
    // being handled in the middle of a save.
    if (!_isSaving)
        _saveConfig();
}

// Stores the network card as a whole. Address and port are both checked before the first write, so
// invalid input changes nothing in the store.
void UnifiedSettingsScreenState::_saveConfig() {
    if (!isBound())
        return;
    // Spaces around the address are cut for the check and the store only; the text in the field
    // stays as typed. An address of nothing but spaces counts as empty.
    const QString ip = _ipText.trimmed();
    if (ip.isEmpty()) {
        _showError(QStringLiteral("Bitte Drucker-IP eingeben"));
        return;
    }
    // Turns the text into a number, or into nothing when it cannot be stored as a port. Typing
    // "abc", for example, ends with the error toast.
    const std::optional<int> port = SettingsViewModel::storablePort(_portText);
    if (!port) {
        _showError(QStringLiteral("Ungültiger Port (1-65535)"));
        return;
    }
    _isSaving = true;
    emit changed();
    try {
        PreferencesStore &store = services().preferences();
        savePrinterConfig(store, ip, *port);
        savePrinterModel(store, _selectedModel);
        // Saving an address here also makes the network printer the chosen type, whichever type
        // was stored before.
        savePrinterConnectionType(store, PrinterConnectionType::network);
        if (isShown()) {
            // All three writes are done by now, so a reader that reloads gets the new address,
            // port, model and type together.
            PrinterPreferences &providers = services().printerPreferences();
            providers.printerIpProvider().invalidate();
            providers.printerPortProvider().invalidate();
            providers.printerModelProvider().invalidate();
            providers.savedPrinterConnectionTypeProvider().invalidate();
            showToast(QStringLiteral("✅ Drucker-Konfiguration gespeichert"), SettingsColors::green);
        }
    } catch (const std::exception &error) {
        _showError(QStringLiteral("Fehler beim Speichern: ") + exceptionText(error));
    }
    // Reached after success and after a caught error alike; with the flag left up, saveConfig()
    // would refuse the next attempt.
    if (isShown()) {
        _isSaving = false;
        emit changed();
    }
}

// ---- USB card view ---------------------------------------------------------------------------

QVariantList UnifiedSettingsScreenState::usbDeviceRows() const {
    // The view gets plain maps, so these keys are what its rows must use. The name is also what
    // connectUsbPrinter() expects back.
    QVariantList rows;
    for (const UsbPrinterDevice &device : _usbDevices)
        rows.append(QVariantMap{{QStringLiteral("name"), device.name},
                                {QStringLiteral("driverName"), device.driverName},
                                {QStringLiteral("portName"), device.portName}});
    return rows;
}

// Speaks of the screen's own service, not the shared one that prints the app's jobs, and is false
// before start() has created it.
bool UnifiedSettingsScreenState::usbConnected() const { return _usbPrinterService && _usbPrinterService->isConnected(); }

// Falls back step by step. If the connected device has an empty name and "Kasse" is saved, the
// result is "Kasse"; with neither name it is the general text.
QString UnifiedSettingsScreenState::usbConnectedName() const {
    // connectedDevice() is dereferenced only after usbConnected() has confirmed both the service
    // and a connection; keep that order.
    if (usbConnected() && !_usbPrinterService->connectedDevice()->name.isEmpty())
        return _usbPrinterService->connectedDevice()->name;
    if (_savedUsbDeviceName && !_savedUsbDeviceName->isEmpty())
        return *_savedUsbDeviceName;
    return QStringLiteral("USB Drucker");
}

QString UnifiedSettingsScreenState::usbScanProblem() const {
    return _usbPrinterService ? _usbPrinterService->scanProblem() : QString();
}

QString UnifiedSettingsScreenState::usbConnectedDriver() const {
    // The saved preferences hold no driver for this card to fall back on here, so without a
    // connection the text is empty.
    return usbConnected() ? _usbPrinterService->connectedDevice()->driverName : QString();
}

// ---- Device tab ------------------------------------------------------------------------------

QVariantMap UnifiedSettingsScreenState::lockAfterCheckout() const {
    // Before binding, the row is built from a fixed value. start() emits
    // lockAfterCheckoutChanged(), which makes the view read the real one.
    if (!isBound())
        return SettingsViewModel::deviceSwitchRow(AsyncValue<bool>{true, {}, {}, {}});
    return SettingsViewModel::deviceSwitchRow(services().deviceLockAfterCheckout().value());
}

QVariantMap UnifiedSettingsScreenState::showAllCategories() const {
    // Same rule as for the other switch: a fixed value until start() announces the row.
    if (!isBound())
        return SettingsViewModel::deviceSwitchRow(AsyncValue<bool>{true, {}, {}, {}});
    return SettingsViewModel::deviceSwitchRow(services().deviceShowAllCategories().value());
}

QString UnifiedSettingsScreenState::serverText() const {
    // An unbound state, a missing address and an empty one all lead to the same text for the user.
    const std::optional<QString> url = isBound() ? services().serverConfig().serverUrl() : std::nullopt;
    return url && !url->isEmpty() ? *url : QStringLiteral("Nicht konfiguriert");
}

void UnifiedSettingsScreenState::setLockAfterCheckout(bool on) { runTask(_setLockAfterCheckout(on), unifiedSettingsStateComponent); }

void UnifiedSettingsScreenState::setShowAllCategories(bool on) { runTask(_setShowAllCategories(on), unifiedSettingsStateComponent); }

// The notifier shows the new value at once and keeps it for the run even when storing fails
// (its readers rely on that); the failure is said, so nobody takes the choice for kept after a
// restart.
QCoro::Task<> UnifiedSettingsScreenState::_setLockAfterCheckout(bool on) {
    if (!isBound())
        co_return;
    QPointer<UnifiedSettingsScreenState> self(this);
    try {
        co_await services().deviceLockAfterCheckout().setLockAfterCheckout(on);
    } catch (...) {
        // The text is taken inside the handler, where the current exception is still available,
        // and serves both the log and the toast.
        const QString error = caughtErrorText(std::current_exception());
        Log::line(unifiedSettingsStateComponent, QStringLiteral("❌ Device setting not stored: ") + error);
        // Checking that the state exists is enough, because showToast() itself drops the message
        // when the screen is not shown.
        if (self)
            _showError(QStringLiteral("Fehler beim Speichern: ") + error);
    }
}

// Sets no member of its own: the row follows the notifier's changed signal connected in start(),
// and only a failure is handled here.
QCoro::Task<> UnifiedSettingsScreenState::_setShowAllCategories(bool on) {
    if (!isBound())
        co_return;
    QPointer<UnifiedSettingsScreenState> self(this);
    try {
        co_await services().deviceShowAllCategories().setShowAllCategories(on);
    } catch (...) {
        const QString error = caughtErrorText(std::current_exception());
        Log::line(unifiedSettingsStateComponent, QStringLiteral("❌ Device setting not stored: ") + error);
        if (self)
            _showError(QStringLiteral("Fehler beim Speichern: ") + error);
    }
}

// ---- Way back ----------------------------------------------------------------------------------

void UnifiedSettingsScreenState::back() {
    if (!isShown())
        return;
    // Without a page object the pop is still tried; the test for null comes first, so canPop() is
    // called only on an existing page.
    if (!page() || page()->canPop()) {
        popPage();
        return;
    }
    // Opened on its own (nothing below it): the branch's table map, else the branch choice.
    const std::optional<QString> branchId = isBound() ? selectedBranchId() : std::nullopt;
    // selectedBranchId() needs the services, so an unbound state counts as having no branch and
    // goes to the branch choice.
    go(branchId ? RoutePaths::map(*branchId) : QStringLiteral("/select-branch"));
}
