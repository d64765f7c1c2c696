#include "core/app_services.h"
#include "core/utils/recheck_timers.h"

#include "core/platform/clipboard.h"
#include "core/platform/share_sheet.h"

#include "core/auth/auth_state_provider.h"
#include "core/error/build_error_presenter.h"
#include "core/error/message_center.h"
#include "core/config/server_config_notifier.h"
#include "core/config/server_config_service.h"
#include "core/network/api_client.h"
#include "core/network/plain_http_client.h"
#include "core/platform/qt_process_runner.h"
#include "core/platform/sunmi_printer.h"
#include "core/services/printer_provider.h"
#include "core/services/printer_connection_state.h"
#include "core/services/printer_preferences.h"
#include "core/services/bluetooth_printer_service.h"
#include "core/services/network_printing.h"
#include "core/services/printer_selection_service.h"
#include "core/services/printing_context.h"
#include "core/services/printing/raw_spooler.h"
#include "core/services/printing/system_printing.h"
#include "core/services/usb_printer_service.h"
#include "core/providers/catalogue_data_provider.h"
#include "core/providers/company_settings_provider.h"
#include "core/providers/current_branch_id.h"
#include "core/services/pending_invoice_corrections.h"
#include "core/services/unsettled_payments.h"
#include "core/services/unsettled_closures.h"
#include "core/services/unsettled_requests.h"
#include "core/providers/current_staff_provider.h"
#include "core/providers/staff_provider.h"
#include "core/providers/closing_providers.h"
#include "core/providers/shift_closure_providers.h"
#include "core/platform/url_opener.h"
#include "core/platform/receipt_link_opener.h"
#include "core/services/hero_image_store.h"
#include "core/providers/pos_settings_provider.h"
#include "core/services/cart_operations_service.h"
#include "core/services/cart_service.h"
#include "core/services/map_service.h"
#include "core/services/monitor_service.h"
#include "core/providers/map_data_provider.h"
#include "core/services/catalogue_service.h"
#include "core/services/customer_notifier.h"
#include "core/services/customer_service.h"
#include "core/services/device_switch_notifier.h"
#include "core/services/order_service.h"
#include "core/services/payment_service.h"
#include "core/services/payment/payment_provider_registry.h"
#include "core/services/payment/sumup/sumup_service.h"
#include "core/services/pos_settings_service.h"
#include "core/services/seat_presence_service.h"
#include "core/services/bonier_protokoll_service.h"
#include "core/services/time_tracking_notifier.h"
#include "core/services/time_tracking_service.h"
#include "core/utils/clock.h"
#include "core/utils/job_runner.h"
#include "core/platform/haptics.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/routing/app_router_provider.h"
#include "core/routing/auth_route_session_source.h"
#include "core/utils/preferences_store.h"
#include "core/utils/timer_source.h"
#include "core/services/qr_order_notification_service.h"
#include "core/services/pre_orders/pre_order_auto_print_controller_provider.h"
#include "core/dialogs/dialog_service.h"
#include "core/platform/bluetooth_low_energy.h"
#include "core/platform/image_picker.h"
#include "core/platform/pdf_print_dialog.h"
#include "core/platform/platform_modules.h"
#include "core/platform/sound_player.h"
#include "core/providers/expense_payment_methods_provider.h"
#include "core/providers/order_history_payment_methods_provider.h"

#include <QPointer>
#include <stdexcept>

// Members are initialised in the order the header declares them, whatever the order of this list,
// so an initialiser may read just those declared above its own: _apiConfig reads _settings, not
// the parameter already moved from. _timers is declared after the spooler and the re-read timers,
// which is why these get a lambda that calls timers() later instead of a reference. The USB and
// Bluetooth printer services reach the printing context the same way, so they can stay unmade
// until printing asks for them. A null clock becomes a SystemClock.
AppServices::AppServices(AppSettings settings, const QString &preferencesFile,
                         std::unique_ptr<Clock> clock, QObject *parent)
    : QObject(parent), _settings(std::move(settings)),
      _apiConfig(_settings.developmentServerUrl, _settings.apiToken),
      _clock(clock ? std::move(clock) : std::make_unique<SystemClock>()),
      _preferences(new PreferencesStore(preferencesFile, this)),
      _apiClient(new ApiClient(_apiConfig, this)), _plainHttp(new PlainHttpClient(_apiConfig, this)),
      _jobs(new JobRunner(this)), _networkPrinting(new NetworkPrinting(*_clock, this)),
      _processRunner(std::make_unique<QtProcessRunner>()),
      _rawSpooler(makeSystemRawSpooler(
          *_processRunner, [this]() -> TimerSource & { return timers(); }, *_clock)),
      _printerPreferences(std::make_unique<PrinterPreferences>(*_preferences)),
      _printerConnectionState(new PrinterConnectionState(this)),
      _printing(new PrintingContext(
          {*_printerPreferences, *_printerConnectionState, *_networkPrinting, *_preferences, *_clock,
           [this]() -> UsbPrinterService & { return usbPrinterService(); },
           [this]() -> BluetoothPrinterService & { return bluetoothPrinterService(); }},
          this)),
      _currentBranchId(new CurrentBranchId(this)), _unsettledPayments(new UnsettledPayments(this)),
      _rechecks(new RecheckTimers(
          *_clock, [this]() -> TimerSource & { return timers(); }, this)),
      _posSettingsService(new POSSettingsService(_apiConfig, this)),
      _posSettingsProvider(new POSSettingsProvider(*_currentBranchId, *_posSettingsService, this)),
      _companySettingsProvider(std::make_unique<CompanySettingsProvider>(*_apiClient, _apiConfig)),
      _paymentService(std::make_unique<PaymentService>(*_plainHttp)),
      _orderService(std::make_unique<OrderService>(*_plainHttp, _apiConfig)),
      _customerService(std::make_unique<CustomerService>(*_plainHttp)),
      _customerNotifier(new CustomerNotifier(*_customerService, this)),
      _sharedPreferences(new SharedPreferencesProvider(*_preferences, this)),
      _messages(new MessageCenter(this)), _dialogs(new DialogService(this)),
      _buildErrors(new BuildErrorPresenter(this)),
      _haptics(std::make_unique<Haptics>()), _timers(std::make_unique<QtTimerSource>()),
      _serverConfigService(std::make_unique<ServerConfigService>(*_preferences)),
      _catalogueService(std::make_unique<CatalogueService>(_apiConfig, *_plainHttp)),
      _catalogueData(std::make_unique<CatalogueDataProvider>(*_catalogueService)),
      _mapService(std::make_unique<MapService>(*_apiClient)),
      _mapDataProvider(std::make_unique<MapDataProvider>(*_mapService)),
      _cartService(std::make_unique<CartService>(*_plainHttp, *_clock, mapDataRefresh())),
      _cartOperationsService(std::make_unique<CartOperationsService>(*_apiClient, mapDataRefresh())),
      _monitorService(std::make_unique<MonitorService>(*_apiClient)),
      _platformModules(std::make_unique<PlatformModules>()),
      _soundPlayerFactory([this] { return _platformModules->makeSoundPlayer(); }),
      _seatPresenceService(std::make_unique<SeatPresenceService>(*_apiClient)),
      _bonierProtokollService(std::make_unique<BonierProtokollService>(*_apiClient)),
      _sunmiPrinter(std::make_unique<UnavailableSunmiPrinter>()),
      _printerProviders(std::make_unique<PrinterProviders>(*_apiClient, *_printing)),
      _staffProvider(std::make_unique<StaffProvider>(*_apiClient)),
      _closingProviders(std::make_unique<ClosingProviders>(*_apiClient)),
      _shiftClosureProviders(std::make_unique<ShiftClosureProviders>(*_apiClient)),
      _urlOpener(std::make_unique<DesktopUrlOpener>()),
      _heroImages(new HeroImageStore(_apiConfig, this)),
      _preOrderAutoPrintControllers(new PreOrderAutoPrintControllerProvider(
          {*_printing, *_apiClient,
           [settings = _posSettingsProvider](QString branchId) {
               // The lambda holds a copy of the pointer, set by then because _posSettingsProvider
               // is declared earlier. The provider outlives the controllers, which the destructor
               // deletes by hand.
               return settings->readBranchRetryingFallback(std::move(branchId));
           },
           [this]() -> TimerSource & { return timers(); }, *_messages, *_jobs},
          this)),
      _expensePaymentMethods(std::make_unique<ExpensePaymentMethodsProvider>(*_apiClient)),
      _orderHistoryPaymentMethods(std::make_unique<OrderHistoryPaymentMethodsProvider>(*_apiClient)) {
    // Made in the body, not in the initialiser list: _messages is declared after
    // _unsettledRequests and would not be set yet. The base address goes in as a lambda, so each
    // call reads the address in use at that moment and not the one of start-up.
    _unsettledRequests = new UnsettledRequests(
        UnsettledRequests::fileBeside(preferencesFile),
        {*_clock, *_rechecks, *_jobs, *_messages, [this] { return _apiConfig.baseUrl(); }}, this);
    // Both views take the record by reference, so they can be made once it exists and not before.
    _invoiceCorrections = new PendingInvoiceCorrections(*_unsettledRequests, this);
    _unsettledClosures = new UnsettledClosures(*_unsettledRequests, *_clock, this);
    // Slots run in the order they were connected: the caches are emptied first, then the record
    // learns of the new server. Whoever connects to serverChanged after construction is told after
    // both.
    connect(this, &AppServices::serverChanged, this, &AppServices::dropServerData);
    connect(this, &AppServices::serverChanged, _unsettledRequests, &UnsettledRequests::serverChanged);
    connect(_networkPrinting, &NetworkPrinting::printFailed, this, &AppServices::dropPrinterSettings);
}

// Reached from a failed network print and from noteSignIn. Both caches go together, as a printer
// address may come from either one.
void AppServices::dropPrinterSettings() {
    _posSettingsProvider->invalidateAll();
    _printerProviders->branchDetailsProvider().invalidateAll();
}

// Runs at each change of the session and compares the pair of user and staff member with the one
// kept from the last run. From (u1, s1) to (u1, s2) counts as a new sign-in; a change that leaves
// the pair as it was does nothing.
void AppServices::noteSignIn() {
    // _authState is set here, since the one signal that leads to this slot comes from that
    // notifier.
    const std::optional<AuthState> &session = _authState->value().data;
    std::optional<std::pair<QString, QString>> now;
    if (session && session->user && session->selectedStaffId && !_authState->value().isLoading)
        now = std::pair(session->user->id, *session->selectedStaffId);
    // Signing out leaves now empty, and that alone drops nothing.
    if (now && now != _signedIn)
        dropPrinterSettings();
    // Stored when empty too: after a sign-out, or a change seen while the session loads, the same
    // pair coming back counts as a new sign-in and the settings are read again.
    _signedIn = now;
}

// Called from the constructor's initialiser list, so the hook keeps no more than a guarded pointer
// to this object and looks up the map data when it runs. Once the object is gone the pointer is
// null and a late cart change does nothing.
CartChangeHook AppServices::mapDataRefresh() {
    // The service does not know which branch text the screens read the map data under (the bare
    // key or the prefixed id), so every entry read so far loads again; entries never read stay so.
    return [self = QPointer<AppServices>(this)] {
        if (self)
            self->_mapDataProvider->invalidateAll();
    };
}

// Each call runs the factory anew, and the caller owns the player it gets.
std::unique_ptr<SoundPlayer> AppServices::makeSoundPlayer() const { return _soundPlayerFactory(); }

// The factory must not be empty: calling an empty std::function throws std::bad_function_call, and
// makeSoundPlayer does not test for it.
void AppServices::setSoundPlayerFactory(std::function<std::unique_ptr<SoundPlayer>()> factory) {
    _soundPlayerFactory = std::move(factory);
}

// The slot is connected before the notifier is handed out, so noteSignIn hears of a sign-in
// whichever caller asked for the session first.
AuthStateProvider &AppServices::authState() {
    if (!_authState) {
        _authState = new AuthStateProvider(*_apiClient, *_sharedPreferences, {}, this);
        connect(_authState, &AuthStateProvider::changed, this, &AppServices::noteSignIn);
    }
    return *_authState;
}

TimeTrackingService &AppServices::timeTrackingService() {
    if (!_timeTrackingService)
        _timeTrackingService = std::make_unique<TimeTrackingService>(*_plainHttp);
    return *_timeTrackingService;
}

// The notifier is a child of this object but refers to a service held by a unique_ptr, so the
// destructor has to delete it by hand.
TimeTrackingNotifier &AppServices::timeTrackingProvider() {
    if (!_timeTrackingNotifier)
        _timeTrackingNotifier = new TimeTrackingNotifier(timeTrackingService(), *_clock, this);
    return *_timeTrackingNotifier;
}

// Makes the session as well if nobody has asked for it yet, through authState().
CurrentStaffProvider &AppServices::currentStaff() {
    if (!_currentStaff)
        _currentStaff = new CurrentStaffProvider(authState(), *_staffProvider, this);
    return *_currentStaff;
}

// The opener must not be null: urlOpener() dereferences it and has no default to fall back on. A
// reference taken earlier ends with the old opener.
void AppServices::useUrlOpener(std::unique_ptr<UrlOpener> opener) { _urlOpener = std::move(opener); }

Clipboard &AppServices::clipboard() {
    if (!_clipboard)
        _clipboard = std::make_unique<DesktopClipboard>();
    return *_clipboard;
}

ShareSheet &AppServices::shareSheet() {
    if (!_shareSheet)
        throw std::logic_error("AppServices::shareSheet: no share sheet in place (start-up puts one)");
    return *_shareSheet;
}

// A null clipboard brings the desktop one back at the next call of clipboard(). A null share sheet
// has no such default: shareSheet() then throws.
void AppServices::useClipboard(std::unique_ptr<Clipboard> clipboard) { _clipboard = std::move(clipboard); }

void AppServices::useShareSheet(std::unique_ptr<ShareSheet> sheet) { _shareSheet = std::move(sheet); }

// Built on the process runner in place at the first call and kept from then on.
ReceiptLinkOpener &AppServices::receiptLinkOpener() {
    if (!_receiptLinkOpener)
        _receiptLinkOpener = std::make_unique<SystemReceiptLinkOpener>(processRunner());
    return *_receiptLinkOpener;
}

void AppServices::useReceiptLinkOpener(std::unique_ptr<ReceiptLinkOpener> opener) {
    _receiptLinkOpener = std::move(opener);
}

// findChildren searches the whole tree below this object, so a client parented to a service that
// is itself a child is closed along with the two shared ones. The app calls this before the
// destructor does, so closing a client a second time has to be harmless.
void AppServices::close() {
    for (ApiClient *client : findChildren<ApiClient *>())
        client->close();
    for (PlainHttpClient *client : findChildren<PlainHttpClient *>())
        client->close();
}

// The unique_ptr members are destroyed after this body, and the remaining QObject children later
// still, in the base destructor. A child that refers to such a member would therefore outlive it,
// so the ones below are deleted by hand. Those never made are null, which delete accepts, and a
// deleted child leaves its parent's list, so none is deleted twice.
AppServices::~AppServices() {
    close();
    // The controllers hold timers from _timers and read the providers: they go before them.
    delete _preOrderAutoPrintControllers;
    // The router and the notifier refer to the service and the session source: they go first.
    // So does the time clock, which refers to its service.
    delete _timeTrackingNotifier;
    // The router provider was given the server notifier and so goes before it.
    delete _routerProvider;
    delete _serverConfig;
    delete _currentStaff; // refers to the staff provider
}

PrinterSelectionService &AppServices::printerSelection() { return _printing->selection(); }

// Takes the runner, spooler and platform in place at the first call, which is why usePrinterSystem
// refuses to swap them afterwards.
UsbPrinterService &AppServices::usbPrinterService() {
    if (!_usbPrinterService)
        _usbPrinterService = std::make_unique<UsbPrinterService>(*_processRunner, *_rawSpooler, _printerPlatform);
    return *_usbPrinterService;
}

void AppServices::usePrinterSystem(std::unique_ptr<ProcessRunner> runner, std::unique_ptr<RawSpooler> spooler,
                                   PrinterPlatform platform) {
    // Tested before anything is replaced, so a refused call leaves the old system whole.
    if (_usbPrinterService)
        throw std::logic_error("the printer system is already in use");
    _rawSpooler = std::move(spooler); // may refer to the old runner: replaced first
    _processRunner = std::move(runner);
    _printerPlatform = platform;
}

DeviceShowAllCategoriesNotifier &AppServices::deviceShowAllCategories() {
    if (!_deviceShowAllCategories)
        _deviceShowAllCategories = new DeviceShowAllCategoriesNotifier(*_preferences, this);
    return *_deviceShowAllCategories;
}

DeviceLockAfterCheckoutNotifier &AppServices::deviceLockAfterCheckout() {
    if (!_deviceLockAfterCheckout)
        _deviceLockAfterCheckout = new DeviceLockAfterCheckoutNotifier(*_preferences, this);
    return *_deviceLockAfterCheckout;
}

// The notifier's signal is passed on as this object's own, which starts dropServerData. Connecting
// at creation means no later change of server goes unheard, whoever made the notifier.
ServerConfigNotifier &AppServices::serverConfig() {
    if (!_serverConfig) {
        _serverConfig = new ServerConfigNotifier(*_serverConfigService, _apiConfig, this);
        connect(_serverConfig, &ServerConfigNotifier::serverChanged, this, &AppServices::serverChanged);
    }
    return *_serverConfig;
}

// One call can make a chain of objects: the session source, the session behind it and the server
// notifier. C++ leaves open which argument is evaluated first, which does no harm as neither needs
// the other.
AppRouterProvider &AppServices::routerProvider() {
    if (!_routerProvider)
        _routerProvider = new AppRouterProvider(routeSession(), serverConfig(), this);
    return *_routerProvider;
}

RouteSessionSource &AppServices::routeSession() {
    if (!_routeSession)
        _routeSession = new AuthRouteSessionSource(authState(), this);
    return *_routeSession;
}

// The source must not be null, as it is given a parent at once. A source set before the router
// exists is picked up by routerProvider() when it makes one.
void AppServices::setRouteSession(RouteSessionSource *source) {
    RouteSessionSource *old = _routeSession;
    source->setParent(this);
    _routeSession = source;
    // The router is moved to the new source before the old one is given up, so it is not left
    // holding a deleted source.
    if (_routerProvider)
        _routerProvider->setSessionSource(*source);
    // Setting the same source again must not delete it. deleteLater waits for the event loop, so
    // the old source may still be in the middle of a call or signal when it is replaced.
    if (old && old != source)
        old->deleteLater();
}

// Empties what was read from the old server. The session is not touched here, and neither is the
// time clock.
void AppServices::dropServerData() {
    // The controllers go first: they read the POS settings and run on timers, and must not work on
    // for the old business.
    _preOrderAutoPrintControllers->disposeAll();
    _posSettingsProvider->clear();
    _companySettingsProvider->clear();
    _customerNotifier->clear();
    _catalogueData->clear();
    _staffProvider->clear();
    _closingProviders->clear();
    _shiftClosureProviders->clear();
    _heroImages->clear();
    _mapDataProvider->clear();
    // A branch id of the old business means nothing to the new server, so no branch stays chosen.
    _currentBranchId->set(std::nullopt);
    _printerProviders->branchDetailsProvider().clear();
    _networkPrinting->logoCache().clear();
    _expensePaymentMethods->clear();
    _orderHistoryPaymentMethods->clear();
    // The pointer is tested instead of calling the accessor, which would make a registry just to
    // have it forget. The same holds for the card reader service below.
    if (_paymentProviderRegistry)
        _paymentProviderRegistry->forgetServer();
    if (_sumUpService)
        _sumUpService->forgetServer();
}

// The service is handed the timer source itself, not a lambda, so useTimers has to come before the
// first call. Options other than simulation keep their defaults.
SumUpService &AppServices::sumUpService() {
    if (!_sumUpService) {
        SumUpServiceOptions options;
        options.simulation = _settings.sumUpSimulation;
        _sumUpService = std::make_unique<SumUpService>(*_apiClient, *_timers, *_clock, options);
    }
    return *_sumUpService;
}

void AppServices::useSumUpService(std::unique_ptr<SumUpService> service) { _sumUpService = std::move(service); }

PaymentProviderRegistry &AppServices::paymentProviderRegistry() {
    if (!_paymentProviderRegistry) {
        ZvtTerminalOptions zvt;
        // An empty setting leaves the default of ZvtTerminalOptions standing instead of
        // overwriting it.
        if (!_settings.zvtDefaultPassword.isEmpty())
            zvt.defaultPassword = _settings.zvtDefaultPassword;
        _paymentProviderRegistry = std::make_unique<PaymentProviderRegistry>(*_apiClient, zvt);
    }
    return *_paymentProviderRegistry;
}

// Destroys the registry it replaces, and with it any reference handed out before. After a null one
// the next access makes the default again.
void AppServices::usePaymentProviderRegistry(std::unique_ptr<PaymentProviderRegistry> registry) {
    _paymentProviderRegistry = std::move(registry);
}

ImagePicker &AppServices::imagePicker() {
    if (!_imagePicker)
        _imagePicker = _platformModules->makeImagePicker();
    return *_imagePicker;
}

void AppServices::useImagePicker(std::unique_ptr<ImagePicker> picker) { _imagePicker = std::move(picker); }

// Haptics are looked up through a lambda at each use, so useHaptics still takes effect after the
// service has been made.
QrOrderNotificationService &AppServices::qrOrderNotifications() {
    if (!_qrOrderNotifications)
        _qrOrderNotifications = std::make_unique<QrOrderNotificationService>(
            *_printing, [this]() -> Haptics & { return haptics(); });
    return *_qrOrderNotifications;
}

void AppServices::useHaptics(std::unique_ptr<Haptics> haptics) { _haptics = std::move(haptics); }

// The old source is destroyed here. Holders of a lambda that calls timers() find the new one at
// their next call, but timers already made came from the old one. The new source must not be null.
void AppServices::useTimers(std::unique_ptr<TimerSource> timers) { _timers = std::move(timers); }

BluetoothLowEnergy &AppServices::bluetooth() {
    if (!_bluetooth)
        _bluetooth = _platformModules->makeBluetooth();
    _bluetoothInUse = true;
    return *_bluetooth;
}

// Goes through bluetooth(), so making the printer service also marks the interface as in use.
BluetoothPrinterService &AppServices::bluetoothPrinterService() {
    if (!_bluetoothPrinterService)
        _bluetoothPrinterService = std::make_unique<BluetoothPrinterService>(bluetooth());
    return *_bluetoothPrinterService;
}

void AppServices::useBluetooth(std::unique_ptr<BluetoothLowEnergy> bluetooth) {
    // Replacing the interface would destroy the object that earlier callers, the printer service
    // among them, still refer to.
    if (_bluetoothInUse)
        throw std::logic_error("the Bluetooth interface is already in use");
    _bluetooth = std::move(bluetooth);
}

PdfPrintDialog &AppServices::pdfPrintDialog() {
    if (!_pdfPrintDialog)
        _pdfPrintDialog = _platformModules->makePdfPrintDialog();
    return *_pdfPrintDialog;
}

// A null dialog makes the next pdfPrintDialog() call fetch the platform's own again.
void AppServices::usePdfPrintDialog(std::unique_ptr<PdfPrintDialog> dialog) { _pdfPrintDialog = std::move(dialog); }
