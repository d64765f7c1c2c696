/*
 * Drives the payment cards of the settings screen: it loads the state of Viva, the ZVT terminals
 * and SumUp, runs test sales, and handles the SumUp login. start() looks up the providers once;
 * reload() then starts one coroutine per provider, when the tab comes into view or after a SumUp
 * login or logout. Each load takes a generation number, and a result is kept only if no later load
 * of the same provider has begun. Since the screen can go away during any wait, coroutines hold it
 * through a QPointer and test that first on resuming. PaymentSettingsView turns the state into
 * card maps and result texts.
 */
#include "features/settings/payment_settings_screen_state.h"

#include "core/app_services.h"
#include "core/error/caught_error_text.h"
#include "core/error/message_center.h"
#include "core/error/snack_text.h"
#include "core/services/payment/payment_provider_registry.h"
#include "core/services/payment/sumup/sumup_service.h"
#include "core/services/payment/viva/viva_terminal_service.h"
#include "core/services/payment/zvt/zvt_terminal_service.h"
#include "core/utils/clock.h"
#include "features/settings/payment_settings_view.h"

namespace {
const QString paymentSettingsStateComponent = QStringLiteral("Settings");
// A start message stays half as long as a result, which the user needs time to read.
constexpr std::chrono::milliseconds startToastDuration{2000};
constexpr std::chrono::milliseconds resultToastDuration{4000};
// The rows of the ZVT card, in this order.
const QStringList zvtProviderIds{QStringLiteral("zvt-hobex"), QStringLiteral("zvt-global"), QStringLiteral("zvt")};
} // namespace

PaymentSettingsScreenState::PaymentSettingsScreenState(QObject *parent) : ScreenState(parent) {}

PaymentSettingsScreenState::~PaymentSettingsScreenState() = default;

void PaymentSettingsScreenState::start() {
    PaymentProviderRegistry &registry = services().paymentProviderRegistry();
    // qobject_cast gives null for a provider of another type as well as for null, so _viva is set
    // only for a real VivaTerminalService.
    _viva = qobject_cast<VivaTerminalService *>(registry.get(QStringLiteral("viva")));
    // Kept apart from the pointer, which turns null by itself if the provider is destroyed later.
    _vivaRegistered = !_viva.isNull();
    for (const QString &id : zvtProviderIds) {
        // An id without a matching ZVT provider gets no row. A row starts with no snapshot,
        // generation 0 and no sale running.
        if (auto *provider = qobject_cast<ZvtTerminalService *>(registry.get(id)))
            _zvt.push_back(ZvtRow{id, provider->displayName(), provider, std::nullopt, 0, false});
    }
    emit vivaChanged();
    emit zvtChanged();
    // The tab may have come into view before the services were bound. setTabShown() could only
    // note that, so the first load is made up for here.
    if (_tabShown)
        reload();
}

// ---- What the cards show ---------------------------------------------------------------------

QVariantMap PaymentSettingsScreenState::viva() const {
    // The spinner depends on a count of loads, not a flag, because reloads can overlap.
    return PaymentSettingsView::vivaCard(_vivaRegistered, _vivaSupported, _vivaSnapshot, _vivaLoadsRunning > 0, _vivaSaleRunning);
}

QVariantList PaymentSettingsScreenState::zvtRows() const {
    QVariantList rows;
    for (const ZvtRow &row : _zvt)
        rows.append(PaymentSettingsView::zvtRow(row.id, row.displayName, row.snapshot, row.saleRunning));
    return rows;
}

// Gives null for an unknown id. The pointer leads into _zvt, so coroutines look the row up again
// after a wait.
PaymentSettingsScreenState::ZvtRow *PaymentSettingsScreenState::zvtRow(const QString &providerId) {
    for (ZvtRow &row : _zvt) {
        if (row.id == providerId)
            return &row;
    }
    return nullptr;
}

// ---- Loads -----------------------------------------------------------------------------------

void PaymentSettingsScreenState::setTabShown(bool shown) {
    // Only the change from hidden to shown loads; a repeated true does nothing.
    const bool cameIntoView = shown && !_tabShown;
    _tabShown = shown;
    if (cameIntoView && isBound())
        reload();
}

void PaymentSettingsScreenState::reload() {
    if (!isBound() || !isShown())
        return;
    // The loads run side by side and do not wait for each other, so a slow terminal does not hold
    // up the other cards.
    runTask(_loadViva(), paymentSettingsStateComponent);
    for (const ZvtRow &row : _zvt)
        runTask(_loadZvt(row.id), paymentSettingsStateComponent);
    runTask(_loadSumUp(), paymentSettingsStateComponent);
}

void PaymentSettingsScreenState::loadFinished() {
    // The test keeps the count from dropping below zero.
    if (_loadsRunning > 0)
        --_loadsRunning;
}

QCoro::Task<> PaymentSettingsScreenState::_loadViva() {
    if (!_viva)
        co_return; // not registered: the card says so and loads nothing
    QPointer<PaymentSettingsScreenState> self(this);
    QPointer<VivaTerminalService> provider = _viva;
    const bool supported = co_await provider->isSupported();
    if (!self || !provider)
        co_return;
    // Stored before the snapshot load, so the vivaChanged below already shows whether Viva is
    // supported while the spinner turns.
    _vivaSupported = supported;
    // If two reloads overlap, they get for example 1 and 2. When the snapshot of load 1 arrives,
    // _vivaGeneration is 2 and the older data is dropped, whichever load finishes first.
    const quint64 generation = ++_vivaGeneration;
    ++_loadsRunning;
    ++_vivaLoadsRunning;
    emit vivaChanged(); // the spinner
    const VivaSettingsSnapshot snapshot = co_await provider->loadSettingsSnapshot(true);
    if (!self || !isShown())
        co_return;
    loadFinished();
    // Counted down for an outdated load too: with two loads running the count goes from 2 to 1 to
    // 0, and the spinner stops with the last.
    --_vivaLoadsRunning;
    if (generation == _vivaGeneration)
        _vivaSnapshot = snapshot;
    emit vivaChanged();
}

// The id is taken by value so that it lives in the coroutine frame; a reference could dangle after
// the first wait, and the id is needed again afterwards.
QCoro::Task<> PaymentSettingsScreenState::_loadZvt(QString providerId) {
    ZvtRow *row = zvtRow(providerId);
    if (!row || !row->provider)
        co_return;
    QPointer<PaymentSettingsScreenState> self(this);
    QPointer<ZvtTerminalService> provider = row->provider;
    // The number belongs to the row, so a reload of one terminal does not discard the result of
    // another.
    const quint64 generation = ++row->generation;
    ++_loadsRunning;
    const ZvtSettingsSnapshot snapshot = co_await provider->loadSettingsSnapshot(true);
    if (!self || !isShown())
        co_return;
    loadFinished();
    row = zvtRow(providerId); // the rows never change, but the pointer is not kept across a wait
    if (row && generation == row->generation) {
        row->snapshot = snapshot;
        emit zvtChanged();
    }
}

// Returned as a shared_ptr because both _sumUp and the coroutine using the service own it.
std::shared_ptr<SumUpService> PaymentSettingsScreenState::makeSumUpService() {
    AppServices &app = services();
    SumUpServiceOptions options;
    options.simulation = app.settings().sumUpSimulation;
    return std::make_shared<SumUpService>(app.apiClient(), app.timers(), app.clock(), options);
}

QCoro::Task<> PaymentSettingsScreenState::_loadSumUp() {
    QPointer<PaymentSettingsScreenState> self(this);
    // A fresh client for every load, on the shared API client, apart from the checkout's.
    const std::shared_ptr<SumUpService> service = makeSumUpService();
    // Login and logout use the service of the latest load. An older one stays alive through the
    // local pointer of the coroutine still waiting on it.
    _sumUp = service;
    const quint64 generation = ++_sumUpGeneration;
    ++_loadsRunning;
    const bool loggedIn = co_await service->isLoggedIn();
    if (!self || !isShown())
        co_return;
    loadFinished();
    // The signal is sent only when the login state differs, so a reload that finds nothing new
    // leaves the card alone.
    if (generation == _sumUpGeneration && loggedIn != _sumUpLoggedIn) {
        _sumUpLoggedIn = loggedIn;
        emit sumUpChanged();
    }
}

// ---- Test sales ------------------------------------------------------------------------------

void PaymentSettingsScreenState::runVivaTest(bool tapToPay) { runTask(_runVivaTest(tapToPay), paymentSettingsStateComponent); }

void PaymentSettingsScreenState::runZvtTest(const QString &providerId) { runTask(_runZvtTest(providerId), paymentSettingsStateComponent); }

QCoro::Task<> PaymentSettingsScreenState::_runVivaTest(bool tapToPay) {
    // The decision is read from the same map the card shows, so a test starts only when its button
    // is enabled there. Tap to Pay and the terminal have separate keys.
    const QVariantMap card = viva();
    const bool enabled = card.value(tapToPay ? QStringLiteral("tapToPayEnabled") : QStringLiteral("testEnabled")).toBool();
    if (!isBound() || !_viva || !enabled)
        co_return;
    QPointer<PaymentSettingsScreenState> self(this);
    showToast(tapToPay ? QStringLiteral("Tap to Pay Testzahlung wird gestartet ...")
                       : QStringLiteral("Viva Testzahlung wird gestartet ..."),
              std::nullopt, startToastDuration);
    const PaymentRequest request = PaymentSettingsView::testSaleRequest(
        services().clock().now().toMSecsSinceEpoch(), QStringLiteral("Kelvarion Testzahlung"), tapToPay);
    // Set before the wait, so the card reflects the running sale while the terminal is busy.
    _vivaSaleRunning = true;
    emit vivaChanged();

    PaymentTerminalResult result;
    if (tapToPay) {
        // A provider of its own on the same client and device, apart from the registry's; it
        // lives in this frame until its sale has ended.
        const auto onDevice = std::make_unique<VivaTapToPayService>(_viva->apiClient(), _viva->platform());
        result = co_await onDevice->startSale(request);
    } else {
        QPointer<VivaTerminalService> provider = _viva;
        result = co_await provider->startSale(request);
    }
    // Only the screen's existence is tested, not whether it is shown: a sale that ends while the
    // screen is hidden must still clear _vivaSaleRunning. showToast() drops the message itself in
    // that case.
    if (!self)
        co_return;
    _vivaSaleRunning = false;
    emit vivaChanged();
    const PaymentSettingsView::SaleResultText said = PaymentSettingsView::vivaSaleResult(result);
    showToast(said.text, said.color, resultToastDuration);
}

QCoro::Task<> PaymentSettingsScreenState::_runZvtTest(QString providerId) {
    // The check below passes false as the running state to the view, since saleRunning is tested
    // on its own just before. An unknown id gives a null row and ends there.
    ZvtRow *row = zvtRow(providerId);
    // One sale at a time per terminal: a second tap while one runs would start a second
    // transaction on the same connection.
    if (!isBound() || !row || !row->provider || row->saleRunning ||
        !PaymentSettingsView::zvtRow(row->id, row->displayName, row->snapshot, false).value("testEnabled").toBool())
        co_return;
    QPointer<PaymentSettingsScreenState> self(this);
    QPointer<ZvtTerminalService> provider = row->provider;
    // Copied, because the result text needs the name after the wait, when this row pointer is no
    // longer used.
    const QString name = row->displayName;
    showToast(QStringLiteral("Test-Sale 1,00 € an ") + name + QStringLiteral(" ..."), std::nullopt,
              startToastDuration);
    const PaymentRequest request = PaymentSettingsView::testSaleRequest(services().clock().now().toMSecsSinceEpoch(),
                                                                        QStringLiteral("Kelvarion ZVT Test"), false);
    row->saleRunning = true;
    emit zvtChanged();
    const PaymentTerminalResult result = co_await provider->startSale(request);
    if (!self)
        co_return;
    // Looked up again after the wait. The flag must be cleared whatever the result, or this
    // terminal would refuse further test sales.
    if ((row = zvtRow(providerId)))
        row->saleRunning = false;
    emit zvtChanged();
    const PaymentSettingsView::SaleResultText said = PaymentSettingsView::zvtSaleResult(name, result);
    showToast(said.text, said.color, resultToastDuration);
}

// ---- SumUp -----------------------------------------------------------------------------------

void PaymentSettingsScreenState::sumUpLogin() { runTask(_sumUpLogin(), paymentSettingsStateComponent); }

void PaymentSettingsScreenState::sumUpLogout() { runTask(_sumUpLogout(), paymentSettingsStateComponent); }

QCoro::Task<> PaymentSettingsScreenState::_sumUpLogin() {
    if (!isBound())
        co_return;
    QPointer<PaymentSettingsScreenState> self(this);
    // Falls back to a new service if no load has set _sumUp yet. The local pointer keeps the
    // service alive even if a reload replaces _sumUp during the login.
    const std::shared_ptr<SumUpService> service = _sumUp ? _sumUp : makeSumUpService();
    try {
        // Whether it worked is not said: the reload shows the login state.
        co_await service->login();
    } catch (...) {
        // A failed login ends here without a reload, so the card keeps the state it had.
        if (self)
            _showError(QStringLiteral("SumUp Login fehlgeschlagen: ") + caughtErrorText(std::current_exception()));
        co_return;
    }
    // Reloads all providers, not SumUp alone; reload() itself does nothing if the screen is not
    // shown.
    if (self)
        reload();
}

QCoro::Task<> PaymentSettingsScreenState::_sumUpLogout() {
    if (!isBound())
        co_return;
    QPointer<PaymentSettingsScreenState> self(this);
    // Same ownership as in _sumUpLogin(): the local pointer holds the service until the logout has
    // ended.
    const std::shared_ptr<SumUpService> service = _sumUp ? _sumUp : makeSumUpService();
    try {
        co_await service->logout();
    } catch (...) {
        if (self)
            _showError(QStringLiteral("SumUp Logout fehlgeschlagen: ") + caughtErrorText(std::current_exception()));
        co_return;
    }
    if (self)
        reload();
}

// ---- Messages --------------------------------------------------------------------------------

void PaymentSettingsScreenState::showToast(const QString &text, std::optional<QColor> color,
                                     std::chrono::milliseconds duration) {
    // Tested here for all callers, so coroutines that resume on a hidden screen can call this
    // without a check of their own.
    if (!isShown())
        return;
    showAppToastText(services().messages(), text, color, duration);
}

void PaymentSettingsScreenState::_showError(const QString &message) {
    showToast(message, PaymentSettingsView::red, resultToastDuration);
}
