#pragma once

#include "core/config/api_config.h"
#include "core/config/app_settings.h"
#include "core/services/cart_change_hook.h"
#include "core/services/printing/printer_platform.h"
#include "core/utils/clock.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class ApiClient;
class CartOperationsService;
class CartService;
class CatalogueDataProvider;
class CatalogueService;
class ClosingProviders;
class ShiftClosureProviders;
class CompanySettingsProvider;
class CurrentBranchId;
class CurrentStaffProvider;
class CustomerNotifier;
class CustomerService;
class DeviceLockAfterCheckoutNotifier;
class DeviceShowAllCategoriesNotifier;
class AuthStateProvider;
class BuildErrorPresenter;
class DialogService;
class Haptics;
class AppRouterProvider;
class BluetoothLowEnergy;
class BluetoothPrinterService;
class PdfPrintDialog;
class PlatformModules;
class PreOrderAutoPrintControllerProvider;
class QrOrderNotificationService;
class TimerSource;
class PrinterProviders;
class PrinterSelectionService;
class PrintingContext;
class JobRunner;
class MapDataProvider;
class MapService;
class MonitorService;
class SoundPlayer;
class MessageCenter;
class NetworkPrinting;
class OrderService;
class PaymentService;
class PaymentProviderRegistry;
class SumUpService;
class PlainHttpClient;
class POSSettingsProvider;
class POSSettingsService;
class PreferencesStore;
class PrinterConnectionState;
class PrinterPreferences;
class ProcessRunner;
class RawSpooler;
class SeatPresenceService;
class BonierProtokollService;
class StaffProvider;
class HeroImageStore;
class UrlOpener;
class ReceiptLinkOpener;
class Clipboard;
class ShareSheet;
class SunmiPrinter;
class TimeTrackingNotifier;
class TimeTrackingService;
class UnsettledPayments;
class UnsettledRequests;
class UnsettledClosures;
class RecheckTimers;
class PendingInvoiceCorrections;
class UsbPrinterService;
class SharedPreferencesProvider;
class RouteSessionSource;
class ServerConfigNotifier;
class ServerConfigService;
class ExpensePaymentMethodsProvider;
class OrderHistoryPaymentMethodsProvider;
class ImagePicker;

// The one owner of every shared instance of the run: configuration, clients, services,
// notifiers and caches. Screens get references and never delete them. Destroyed last.
class AppServices : public QObject {
    Q_OBJECT
public:
    AppServices(AppSettings settings, const QString &preferencesFile,
                std::unique_ptr<Clock> clock = nullptr, QObject *parent = nullptr);
    ~AppServices() override;

    // The run is ending: every HTTP client of the services (the shared ones and any a service
    // holds) ends its running requests as cancelled while their callers still exist, and fails
    // later ones at once. The destructor does it first; the app does it before its views go.
    void close();

    const AppSettings &settings() const { return _settings; }
    ApiConfig &apiConfig() { return _apiConfig; }
    PreferencesStore &preferences() { return *_preferences; }
    Clock &clock() { return *_clock; }
    ApiClient &apiClient() { return *_apiClient; }
    PlainHttpClient &plainHttp() { return *_plainHttp; }
    JobRunner &jobs() { return *_jobs; }
    NetworkPrinting &networkPrinting() { return *_networkPrinting; }
    // The preferences store as a loading/loaded value; start-up loads it through this.
    SharedPreferencesProvider &sharedPreferences() { return *_sharedPreferences; }
    // The session; made on first use, on the placeholder store until the preferences have loaded.
    AuthStateProvider &authState();
    MessageCenter &messages() { return *_messages; }
    DialogService &dialogs() { return *_dialogs; }
    // How the root view shows a view that could not be built.
    BuildErrorPresenter &buildErrors() { return *_buildErrors; }
    Haptics &haptics() { return *_haptics; }
    // Tests and device builds: the haptics of the device.
    void useHaptics(std::unique_ptr<Haptics> haptics);
    // The timers of background pollers (tests move time by hand). Only before the first poller
    // has started.
    TimerSource &timers() { return *_timers; }
    void useTimers(std::unique_ptr<TimerSource> timers);
    // The built-in printer of a Sunmi hand-held; on the desktop it reports itself unavailable.
    SunmiPrinter &sunmiPrinter() { return *_sunmiPrinter; }

    ProcessRunner &processRunner() { return *_processRunner; }
    RawSpooler &rawSpooler() { return *_rawSpooler; }
    // The system the printer services print on (Windows spooler or CUPS queues), for services
    // that a screen makes for itself on processRunner() and rawSpooler().
    PrinterPlatform printerPlatform() const { return _printerPlatform; }
    PrinterPreferences &printerPreferences() { return *_printerPreferences; }
    PrinterConnectionState &printerConnectionState() { return *_printerConnectionState; }
    // The process-wide Windows printer service: made on first use, never replaced.
    UsbPrinterService &usbPrinterService();
    // Tests and stand-ins: the system tools the printer services use. Only before the first
    // use of usbPrinterService().
    void usePrinterSystem(std::unique_ptr<ProcessRunner> runner, std::unique_ptr<RawSpooler> spooler,
                          PrinterPlatform platform);
    // Business settings: the branch whose POS settings are wanted, their service (on a client of
    // its own) and the cached POS and company settings.
    CurrentBranchId &currentBranchId() { return *_currentBranchId; }
    // The one record of requests whose outcome is still open (payments, moves, corrections,
    // closures, voucher sales, expenses, special bookings), kept on disk beside the preferences
    // across restarts; every hold a screen asks about is a view of it. Start-up loads it.
    UnsettledRequests &unsettledRequests() { return *_unsettledRequests; }
    // The payments whose outcome is still being checked, per seat (kept by the checkout, heeded
    // by the seat's order screen).
    UnsettledPayments &unsettledPayments() { return *_unsettledPayments; }
    // The one re-read timer of requests whose outcome is unknown (saves, payments, moves,
    // corrections, closures, voucher sales), keyed per road and place.
    RecheckTimers &rechecks() { return *_rechecks; }
    // The day closings and shift closures on their way or whose outcome is still being checked,
    // per branch (kept beyond their screens, heeded by their create buttons).
    UnsettledClosures &unsettledClosures() { return *_unsettledClosures; }
    // The order history's corrections (cancel, restore, change of payment) that run, wait for
    // their re-read or ended unchecked, per invoice: a view of the record of unsettled requests.
    PendingInvoiceCorrections &invoiceCorrections() { return *_invoiceCorrections; }
    POSSettingsService &posSettingsService() { return *_posSettingsService; }
    POSSettingsProvider &posSettingsProvider() { return *_posSettingsProvider; }
    CompanySettingsProvider &companySettingsProvider() { return *_companySettingsProvider; }
    // Device switches, made on first use (their load reads the preferences store).
    DeviceShowAllCategoriesNotifier &deviceShowAllCategories();
    DeviceLockAfterCheckoutNotifier &deviceLockAfterCheckout();
    PaymentService &paymentService() { return *_paymentService; }
    // The card terminal providers, one instance per id, made on first use and kept for the run
    // (with their settings and open connections); a change of server makes each forget its
    // business.
    PaymentProviderRegistry &paymentProviderRegistry();
    // Tests: other providers. Only before the first use of paymentProviderRegistry().
    void usePaymentProviderRegistry(std::unique_ptr<PaymentProviderRegistry> registry);
    // The SumUp card reader service of the checkout, made on first use; a change of server
    // makes it forget the old business's settings.
    SumUpService &sumUpService();
    // Tests: a service with other options (simulation off, a shorter wait).
    void useSumUpService(std::unique_ptr<SumUpService> service);
    OrderService &orderService() { return *_orderService; }
    CustomerService &customerService() { return *_customerService; }
    CustomerNotifier &customerNotifier() { return *_customerNotifier; }
    // The catalogue (loaded once, shared), the cart of a seat and the seat presence.
    CatalogueService &catalogueService() { return *_catalogueService; }
    CatalogueDataProvider &catalogueData() { return *_catalogueData; }
    CartService &cartService() { return *_cartService; }
    // Transfers and splits, on the shared client; like the cart service it refreshes the map data.
    CartOperationsService &cartOperationsService() { return *_cartOperationsService; }
    // The map data of each branch (seats, sections, open carts, staff), kept per branch text.
    // Every accepted cart change through cartService() or cartOperationsService() reloads the
    // entries that have been read.
    MapService &mapService() { return *_mapService; }
    MapDataProvider &mapDataProvider() { return *_mapDataProvider; }
    MonitorService &monitorService() { return *_monitorService; }
    // A new player of the application's sounds for a screen that owns it (the kitchen monitor).
    // Tests put a factory of recording stand-ins in place.
    std::unique_ptr<SoundPlayer> makeSoundPlayer() const;
    void setSoundPlayerFactory(std::function<std::unique_ptr<SoundPlayer>()> factory);
    SeatPresenceService &seatPresenceService() { return *_seatPresenceService; }
    // A seat's order-entry log (the order screen's and the table map's log page).
    BonierProtokollService &bonierProtokollService() { return *_bonierProtokollService; }

    // What the printing paths use (printer preferences and connection state, network printing,
    // the preferences store, the clock, the USB and Bluetooth printer services, the printer
    // selection), built once here and handed to the printing services in place of the whole.
    PrintingContext &printing() { return *_printing; }
    // Printer selection, the branch's printer providers, the Bluetooth printer kind and the
    // system print dialog of A4 invoices. The platform pieces are made on first use; tests put
    // stand-ins in before that.
    PrinterSelectionService &printerSelection();
    PrinterProviders &printerProviders() { return *_printerProviders; }
    BluetoothPrinterService &bluetoothPrinterService();
    // The platform's Bluetooth interface, for printer services that a screen makes for itself.
    BluetoothLowEnergy &bluetooth();
    PdfPrintDialog &pdfPrintDialog();
    void useBluetooth(std::unique_ptr<BluetoothLowEnergy> bluetooth);
    void usePdfPrintDialog(std::unique_ptr<PdfPrintDialog> dialog);

    // The pre-order auto print controllers, one per branch id; all dropped on a change of server.
    PreOrderAutoPrintControllerProvider &preOrderAutoPrintControllers() { return *_preOrderAutoPrintControllers; }
    // The one announcer of QR orders for the run, made on first use (its state loads from the
    // preferences store at its first check).
    QrOrderNotificationService &qrOrderNotifications();

    ServerConfigService &serverConfigService() { return *_serverConfigService; }

    // The time clock of the whole run, made on first use. It is the app's, not a staff member's:
    // neither a change of session nor of server resets it.
    TimeTrackingService &timeTrackingService();
    TimeTrackingNotifier &timeTrackingProvider();

    // The staff of each branch (fetched once per run) and the staff member selected in the
    // session; the latter is made on first use, as it follows the session.
    StaffProvider &staffProvider() { return *_staffProvider; }
    CurrentStaffProvider &currentStaff();

    // The day closing's live figures, stored closings and their history, kept for the run.
    ClosingProviders &closingProviders() { return *_closingProviders; }
    // The shift closure's staff lists, stored shift closures and their history, kept for the run.
    ShiftClosureProviders &shiftClosureProviders() { return *_shiftClosureProviders; }

    // Opens http and https addresses in the system's web browser; tests put a recorder in place.
    UrlOpener &urlOpener() { return *_urlOpener; }
    // Backend images fetched with the installation's headers for the entry pages.
    HeroImageStore &heroImages() { return *_heroImages; }
    void useUrlOpener(std::unique_ptr<UrlOpener> opener);
    // The system clipboard and share sheet; tests put recorders in place. The share sheet (on the
    // desktop: a dialog) is put in place at start-up: asked for before, it throws std::logic_error.
    Clipboard &clipboard();
    ShareSheet &shareSheet();
    void useClipboard(std::unique_ptr<Clipboard> clipboard);
    void useShareSheet(std::unique_ptr<ShareSheet> sheet);
    // Opens digital receipt links ("whatsapp:", "sms:", "mailto:") in the system's program for
    // them; made on first use on processRunner(). Tests put a recorder in place.
    ReceiptLinkOpener &receiptLinkOpener();
    void useReceiptLinkOpener(std::unique_ptr<ReceiptLinkOpener> opener);

    // Made on first use, after start-up has loaded the preferences: the notifier reads the
    // stored address as soon as it exists.
    ServerConfigNotifier &serverConfig();
    AppRouterProvider &routerProvider();

    // Where the router reads the session: the session notifier, made on first use. Tests may
    // put a source of their own in its place.
    RouteSessionSource &routeSession();
    void setRouteSession(RouteSessionSource *source); // takes ownership

    // Expenses: the payment methods offered (loaded once per run) and the receipt photo picker,
    // made on first use; tests put a fake picker in place.
    ExpensePaymentMethodsProvider &expensePaymentMethods() { return *_expensePaymentMethods; }
    ImagePicker &imagePicker();
    void useImagePicker(std::unique_ptr<ImagePicker> picker);
    // The order history's payment methods for a change of an invoice's method: loaded at the
    // first use and kept for the run (a failure too).
    OrderHistoryPaymentMethodsProvider &orderHistoryPaymentMethods() { return *_orderHistoryPaymentMethods; }

signals:
    // The backend address in use now belongs to another business (or none). Every holder of
    // server data (catalogue, settings, staff, branch details, map data, customers, the current
    // branch id) drops it, and pollers of the old server stop.
    void serverChanged();

private slots:
    void dropServerData();
    // The backend's printer addresses as cached (POS settings, branch details) are read anew by
    // the next job: after a network printer failed (it may have moved) and at each sign-in.
    void dropPrinterSettings();
    void noteSignIn();

private:
    CartChangeHook mapDataRefresh();

private:
    AppSettings _settings;
    ApiConfig _apiConfig;
    std::unique_ptr<Clock> _clock;
    PreferencesStore *_preferences;
    ApiClient *_apiClient;
    PlainHttpClient *_plainHttp;
    JobRunner *_jobs;
    NetworkPrinting *_networkPrinting;
    std::unique_ptr<ProcessRunner> _processRunner;
    std::unique_ptr<RawSpooler> _rawSpooler;
    PrinterPlatform _printerPlatform = buildPrinterPlatform();
    std::unique_ptr<PrinterPreferences> _printerPreferences;
    PrinterConnectionState *_printerConnectionState;
    std::unique_ptr<UsbPrinterService> _usbPrinterService; // after what it uses: destroyed first
    PrintingContext *_printing; // after every piece it refers to
    CurrentBranchId *_currentBranchId;
    UnsettledPayments *_unsettledPayments;
    RecheckTimers *_rechecks;
    UnsettledRequests *_unsettledRequests = nullptr; // after the re-read timers, the job runner and the messages
    UnsettledClosures *_unsettledClosures = nullptr; // a view of the record, made after it
    PendingInvoiceCorrections *_invoiceCorrections = nullptr; // a view of the record, made after it
    POSSettingsService *_posSettingsService;
    POSSettingsProvider *_posSettingsProvider;
    std::unique_ptr<CompanySettingsProvider> _companySettingsProvider;
    DeviceShowAllCategoriesNotifier *_deviceShowAllCategories = nullptr;
    DeviceLockAfterCheckoutNotifier *_deviceLockAfterCheckout = nullptr;
    std::unique_ptr<PaymentService> _paymentService;
    std::unique_ptr<PaymentProviderRegistry> _paymentProviderRegistry;
    std::unique_ptr<SumUpService> _sumUpService;
    std::unique_ptr<OrderService> _orderService;
    std::unique_ptr<CustomerService> _customerService;
    CustomerNotifier *_customerNotifier;
    SharedPreferencesProvider *_sharedPreferences;
    MessageCenter *_messages;
    DialogService *_dialogs;
    BuildErrorPresenter *_buildErrors;
    std::unique_ptr<Haptics> _haptics;
    std::unique_ptr<TimerSource> _timers;
    AuthStateProvider *_authState = nullptr;
    // Who is signed in at the till now (user and staff member), to tell a new sign-in.
    std::optional<std::pair<QString, QString>> _signedIn;
    std::unique_ptr<ServerConfigService> _serverConfigService;
    ServerConfigNotifier *_serverConfig = nullptr;
    RouteSessionSource *_routeSession = nullptr;
    AppRouterProvider *_routerProvider = nullptr;
    std::unique_ptr<CatalogueService> _catalogueService;
    std::unique_ptr<CatalogueDataProvider> _catalogueData;
    std::unique_ptr<MapService> _mapService;
    std::unique_ptr<MapDataProvider> _mapDataProvider;
    std::unique_ptr<CartService> _cartService;
    std::unique_ptr<CartOperationsService> _cartOperationsService;
    std::unique_ptr<MonitorService> _monitorService;
    // Sound, Bluetooth, the PDF print dialog and the image picker: loaded on first use.
    std::unique_ptr<PlatformModules> _platformModules;
    std::function<std::unique_ptr<SoundPlayer>()> _soundPlayerFactory;
    std::unique_ptr<SeatPresenceService> _seatPresenceService;
    std::unique_ptr<BonierProtokollService> _bonierProtokollService;
    std::unique_ptr<SunmiPrinter> _sunmiPrinter;
    std::unique_ptr<TimeTrackingService> _timeTrackingService;
    TimeTrackingNotifier *_timeTrackingNotifier = nullptr;
    std::unique_ptr<PrinterProviders> _printerProviders;
    std::unique_ptr<BluetoothLowEnergy> _bluetooth;
    bool _bluetoothInUse = false; // handed out: useBluetooth may no longer replace it
    std::unique_ptr<BluetoothPrinterService> _bluetoothPrinterService;
    std::unique_ptr<PdfPrintDialog> _pdfPrintDialog;
    std::unique_ptr<StaffProvider> _staffProvider;
    CurrentStaffProvider *_currentStaff = nullptr;
    std::unique_ptr<ClosingProviders> _closingProviders;
    std::unique_ptr<ShiftClosureProviders> _shiftClosureProviders;
    std::unique_ptr<UrlOpener> _urlOpener;
    std::unique_ptr<Clipboard> _clipboard;
    std::unique_ptr<ShareSheet> _shareSheet;
    std::unique_ptr<ReceiptLinkOpener> _receiptLinkOpener;
    HeroImageStore *_heroImages;
    PreOrderAutoPrintControllerProvider *_preOrderAutoPrintControllers; // after all it uses
    std::unique_ptr<QrOrderNotificationService> _qrOrderNotifications;
    std::unique_ptr<ExpensePaymentMethodsProvider> _expensePaymentMethods;
    std::unique_ptr<OrderHistoryPaymentMethodsProvider> _orderHistoryPaymentMethods;
    std::unique_ptr<ImagePicker> _imagePicker;
};
