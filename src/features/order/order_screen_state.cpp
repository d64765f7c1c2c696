#include "features/order/order_screen_state.h"

#include "features/order/order_send.h"

#include "core/app_services.h"
#include "core/error/build_error_presenter.h"
#include "core/error/caught_error_text.h"
#include "core/error/error_handler.h"
#include "core/error/message_center.h"
#include "core/models/catalogue_data.h"
#include "core/models/map_data.h"
#include "core/providers/catalogue_data_provider.h"
#include "core/providers/current_branch_id.h"
#include "core/providers/map_data_provider.h"
#include "core/providers/pos_settings_provider.h"
#include "core/routing/route_paths.h"
#include "core/services/cart_service.h"
#include "core/services/device_switch_notifier.h"
#include "core/services/map_service.h"
#include "core/services/unsettled_payments.h"
#include "core/services/unsettled_requests.h"
#include "core/utils/bidi_text.h"
#include "core/utils/currency_text.h"
#include "core/utils/exception_text.h"
#include "core/utils/ids.h"
#include "core/utils/log.h"
#include "features/order/cart_save_queue.h"
#include "features/order/move_rules.h"
#include "shared/cart/seat_cart_writes.h"
#include "core/services/pre_orders/pre_order_auto_print_controller.h"
#include "core/services/pre_orders/pre_order_auto_print_controller_provider.h"
#include "shared/cart/table_move_check.h"

#include <QPointer>
#include <QTimer>

namespace {
const QString orderScreenStateComponent = QStringLiteral("OrderScreen");

void orderScreenStateLog(const QString &message) { Log::line(orderScreenStateComponent, message); }
} // namespace

OrderScreenState::OrderScreenState(QObject *parent)
    : ScreenState(parent), _browser(new CatalogueBrowserState(std::chrono::milliseconds(300), this)),
      _cartLines(new CartLineModel(this)), _voucherSale(new VoucherSaleState(this)),
      _presence(new SeatPresenceSync(*this, *this)), _moves(new CartMoves(*this, *this)),
      _send(new OrderSend(*this, *this)), _pay(new OrderPay(*this, *this, *_send)) {
    connect(_presence, &SeatPresenceSync::changed, this, &OrderScreenState::presenceChanged);
    connect(_moves, &CartMoves::changed, this, &OrderScreenState::changed);
    connect(_send, &OrderSend::changed, this, &OrderScreenState::changed);
    connect(_pay, &OrderPay::changed, this, &OrderScreenState::changed);
}

OrderScreenState::~OrderScreenState() {
    _presence->stop();
    _browser->dispose();
    // Saves still waiting in line go out with the lines as they are now.
    if (_saves)
        _saves->screenGone(_cartItems);
}

void OrderScreenState::bind(AppServices &services, const QString &branchId, const QString &seatId,
                            std::chrono::milliseconds loadWaitLimit) {
    if (isBound())
        return;
    _branchId = branchId;
    _seatId = seatId;
    _loadWaitLimit = loadWaitLimit;
    emit pageChanged();
    ScreenState::bind(services);
}

QString OrderScreenState::prefixedSeatId() const { return Ids::withSeatPrefix(_seatId); }

void OrderScreenState::start() {
    if (page()) {
        _branchId = page()->argument(QStringLiteral("branchId")).toString();
        _seatId = page()->argument(QStringLiteral("seatId")).toString();
        emit pageChanged();
    }
    _saves = std::make_shared<CartSaveQueue>(
        services(), _branchId, prefixedSeatId(), [this] { return _cartItems; }, _loadWaitLimit);
    // Each save reads the seat's cart first: what others added meanwhile stays and shows here.
    _saves->keepUnseenLines([this](const QList<CartItem> &known, const QList<CartItem> &remote) {
        return takeUnseenLines(known, remote);
    });

    // 1. From the first opening on, views that fail to build show the plain error area.
    services().buildErrors().installPlainErrorView();
    watchCatalogue();
    watchBrowserInputs();
    watchCartPanelInputs();
    watchSeatHolds();
    watchSeatClears();
    // 3. After the first frame.
    QTimer::singleShot(0, this, &OrderScreenState::runPostFrameStep);
    // 4. to 7.: nothing waits for another.
    runTask(loadExistingCart(), orderScreenStateComponent);
    runTask(loadSeatInfo(), orderScreenStateComponent);
    _presence->start(services());
    if (isVoucherSale()) {
        QPointer<OrderScreenState> self(this);
        _voucherSale->bind(services(), VoucherSaleState::Context{_branchId, [self] { return self && self->isShown(); },
                                                                 [self] { return self && self->isKioskMode(); },
                                                                 _seatId});
        runTask(_voucherSale->loadPaymentMethods(), orderScreenStateComponent);
    }
}

void OrderScreenState::runPostFrameStep() {
    if (!isShown())
        return;
    services().currentBranchId().set(_branchId);
    runTask([](POSSettingsProvider &settings) -> QCoro::Task<> { co_await settings.read(); }(
                    services().posSettingsProvider()),
                orderScreenStateComponent);
    // The screen starts its branch's pre-order printing and never stops it.
    services().preOrderAutoPrintControllers().controllerFor(_branchId).start();
}

void OrderScreenState::watchCatalogue() {
    CatalogueDataProvider &catalogue = services().catalogueData();
    connect(catalogue.notifier(), &KeyedCacheSignals::changed, this, [this] { emit changed(); });
    const AsyncValue<CatalogueDataProvider::Value> value = catalogue.peek();
    if (!value.isLoading && !value.hasData() && !value.hasError()) {
        // Nobody has asked for it yet: start its one load. A failure stays in the provider.
        runTask(
            [](CatalogueDataProvider &catalogue) -> QCoro::Task<> {
                try {
                    co_await catalogue.read();
                } catch (...) {
                }
            }(catalogue),
            orderScreenStateComponent);
    }
}

void OrderScreenState::watchSeatHolds() {
    _wasOnHold = seatOnHold();
    _heldText = seatHoldText();
    connect(&services().unsettledRequests(), &UnsettledRequests::changed, this, [this] {
        const bool onHold = seatOnHold();
        const QString text = seatHoldText();
        if (onHold == _wasOnHold && text == _heldText)
            return;
        const bool settled = _wasOnHold && !onHold;
        _wasOnHold = onHold;
        _heldText = text;
        emit changed();
        // Booked, moved or not, the seat's cart as the backend has it now. The outcome is the
        // check's own message; the screen stays where it is. This screen's own move, settled by
        // its reply, goes on from there itself.
        if (settled && isShown() && !isTransferring()) {
            orderScreenStateLog(QStringLiteral("Check of seat %1 settled: reloading its cart").arg(_seatId));
            reloadCartAfterLostReply();
        }
    });
}

void OrderScreenState::watchSeatClears() {
    // A booking found after its reply was lost has its seat cleared on this till (a special
    // booking found by its re-read): the lines shown here were booked and are gone. The screen's
    // own clears (a special booking sent, a cancellation of all, the voucher seat's reset) say
    // nothing and go on from there themselves; a pay step or send running now meets the clear in
    // the seat's turn (its cart gone).
    connect(&SeatCartWrites::of(services()), &SeatCartWrites::seatCleared, this, [this](const QString &seatKey) {
        if (seatKey != SeatCartWrites::turnKey(_seatId) || !isShown() || isProcessingPayment() || isSending())
            return;
        orderScreenStateLog(QStringLiteral("Seat %1 was cleared: reloading its cart").arg(_seatId));
        reloadCartAfterLostReply();
    });
}

std::optional<UnsettledRequest> OrderScreenState::seatHold() const {
    if (!isBound())
        return std::nullopt;
    return services().unsettledRequests().seatHold(
        _branchId, _seatId, {UnsettledKind::payment, UnsettledKind::splitPart, UnsettledKind::move});
}

bool OrderScreenState::paymentBeingChecked() const {
    const std::optional<UnsettledRequest> hold = seatHold();
    return hold && hold->kind != UnsettledKind::move;
}

bool OrderScreenState::moveBeingChecked() const {
    const std::optional<UnsettledRequest> hold = seatHold();
    return hold && hold->kind == UnsettledKind::move;
}

QString OrderScreenState::seatHoldText() const {
    const std::optional<UnsettledRequest> hold = seatHold();
    if (!hold)
        return {};
    // The record's own words, with the time the till reads the seat next.
    if (hold->kind == UnsettledKind::move)
        return TableMoveCheck::moveWaitText(services(), _branchId, _seatId);
    return hold->waitText.isEmpty() ? UnsettledPayments::checkingText : hold->waitText;
}

bool OrderScreenState::sayWhenMoveChecked() {
    if (!moveBeingChecked())
        return false;
    services().messages().showToast(seatHoldText(), ToastType::Info, std::chrono::seconds(4));
    return true;
}

void OrderScreenState::watchBrowserInputs() {
    _browser->setDepositReturn(isDepositReturn());
    const auto takeCatalogue = [this] {
        const AsyncValue<CatalogueDataProvider::Value> value = services().catalogueData().peek();
        _browser->setCatalogue(value.data.value_or(nullptr));
    };
    connect(services().catalogueData().notifier(), &KeyedCacheSignals::changed, _browser, takeCatalogue);
    takeCatalogue();

    DeviceShowAllCategoriesNotifier &showAll = services().deviceShowAllCategories();
    const auto takeSwitch = [this, &showAll] {
        const AsyncValue<bool> &value = showAll.value();
        using Switch = CatalogueBrowserState::SwitchState;
        if (value.isLoading)
            _browser->setShowAllCategories(Switch::loading);
        else if (value.hasError())
            _browser->setShowAllCategories(Switch::failed, value.errorText);
        else
            _browser->setShowAllCategories(value.data.value_or(false) ? Switch::on : Switch::off);
    };
    connect(&showAll, &DeviceSwitchNotifier::changed, _browser, takeSwitch);
    takeSwitch();

    // Every change of the lines refreshes the quantity badges.
    connect(this, &OrderScreenState::changed, _browser, [this] { _browser->setCartItems(_cartItems); });
}

QString OrderScreenState::catalogueStatus() const {
    if (!isBound())
        return QStringLiteral("loading");
    const AsyncValue<CatalogueDataProvider::Value> value = services().catalogueData().peek();
    if (value.hasData() && value.data->get())
        return QStringLiteral("ready");
    if (value.hasError() && !value.isLoading)
        return QStringLiteral("error");
    return QStringLiteral("loading");
}

QString OrderScreenState::catalogueErrorText() const {
    if (!isBound())
        return {};
    return caughtErrorText(services().catalogueData().peek().error);
}

void OrderScreenState::setCartItems(QList<LocalCartItem> lines) {
    _cartItems = std::move(lines);
    emit changed();
}

void OrderScreenState::dropLines() {
    _cartItems.clear();
    _originalCartItems.clear();
    emit changed();
}

void OrderScreenState::reloadCartAfterLostReply() {
    _cartItems.clear();
    _originalCartItems.clear();
    _saves->forgetCart();
    emit changed();
    runTask(loadExistingCart(), orderScreenStateComponent);
}

void OrderScreenState::openSplitDialog() {
    if (isBound() && isShown() && sayWhenMoveChecked())
        return;
    if (isBound() && isShown() && hasLines() && !isSplitOpen() && !paymentBeingChecked())
        runTask(_moves->split(services()), orderScreenStateComponent);
}

void OrderScreenState::openTransferDialog() {
    if (isBound() && isShown() && sayWhenMoveChecked())
        return;
    if (isBound() && isShown() && hasLines() && !paymentBeingChecked())
        runTask(_moves->transfer(services()), orderScreenStateComponent);
}

const QList<PendingCancellation> &OrderScreenState::pendingCancellations() const {
    return std::as_const(*_send).pendingCancellations();
}

bool OrderScreenState::isSending() const { return _send->isSending(); }

void OrderScreenState::pay() {
    // Beside a running send the same units would print twice.
    if (isShown() && canPay() && !isSending())
        runTask(_pay->pay(services()), orderScreenStateComponent);
}

void OrderScreenState::resetVoucherCart() {
    if (isShown() && isVoucherSale() && hasLines())
        runTask(_pay->resetVoucherSeat(services()), orderScreenStateComponent);
}

void OrderScreenState::cartGone() {
    AppServices &app = services();
    if (app.unsettledPayments().checkCartGone(_branchId, _seatId)) {
        orderScreenStateLog(QStringLiteral("Cart of seat %1 gone: a payment of the seat is checked").arg(_seatId));
        return; // the screen shows the check and reloads once it has settled
    }
    orderScreenStateLog(QStringLiteral("Cart of seat %1 gone: reloading it").arg(_seatId));
    // Named before the reload drops them: staff enter again what the guests still want.
    const QStringList unsaved = _saves->unsavedUnits();
    reloadCartAfterLostReply();
    app.messages().showToast(OrderRules::cartGoneText(unsaved), ToastType::Info,
                             unsaved.isEmpty() ? std::chrono::seconds(6) : std::chrono::seconds(12));
}

std::shared_ptr<AsyncEvent> OrderScreenState::printPendingCancellations() {
    return _send->printPendingCancellations(services());
}

void OrderScreenState::goOnAfterOrder() { runTask(redirectAfterOrder(), orderScreenStateComponent); }

std::optional<QString> OrderScreenState::currentCartId() const { return _saves ? _saves->cartId() : std::nullopt; }

std::optional<QString> OrderScreenState::lastKnownUpdatedAt() const {
    return _saves ? _saves->lastKnownUpdatedAt() : std::nullopt;
}

std::optional<QDateTime> OrderScreenState::lastSaveTime() const {
    return _saves ? _saves->lastSaveTime() : std::nullopt;
}

QString OrderScreenState::seatName() const {
    return _seat ? withoutBidiControls(_seat->name) : OrderRules::fallbackSeatName;
}

QString OrderScreenState::cartTotalText() const { return formatCurrency(cartTotal()); }

QCoro::Task<> OrderScreenState::loadExistingCart() {
    QPointer<OrderScreenState> self(this);
    const int load = ++_cartLoads;
    orderScreenStateLog(QStringLiteral("_loadExistingCart: Starting to load cart for seat ") + _seatId);
    _isLoadingCart = true;
    _cartLoadFailed = false;
    _cartLoadErrorText.clear();
    _saves->loadStarted();
    emit changed();

    // Tax rates come from the catalogue as it stands now; one arriving during the request is not used.
    const CatalogueDataProvider::Value catalogue = services().catalogueData().peek().data.value_or(nullptr);
    const QString seatId = prefixedSeatId();
    orderScreenStateLog(QStringLiteral("_loadExistingCart: Formatted seatId: ") + seatId);
    std::shared_ptr<CartSaveQueue> saves = _saves;
    try {
        const std::optional<Cart> cart = co_await services().cartService().getCart(seatId);
        if (!self || !isShown()) {
            // Nobody will show these lines; saves still waiting must not write over the seat.
            saves->loadFailed();
            co_return;
        }
        if (load != _cartLoads)
            co_return; // a newer load tells the seat's lines
        orderScreenStateLog(QStringLiteral("_loadExistingCart: Cart received from API - ID: %1, Items: %2, Status: %3")
                .arg(cart ? cart->id : QStringLiteral("null"))
                .arg(cart ? cart->items.size() : 0)
                .arg(cart ? cart->status : QStringLiteral("null")));
        if (!cart) {
            orderScreenStateLog(QStringLiteral("_loadExistingCart: No cart found for this seat"));
            _isLoadingCart = false;
            _isAcceptedByKitchen = false;
            _saves->loadSucceeded(std::nullopt, std::nullopt);
            emit changed();
            co_return;
        }
        orderScreenStateLog(QStringLiteral("_loadExistingCart: Processing %1 items from cart...").arg(cart->items.size()));
        QList<LocalCartItem> loaded;
        for (const CartItem &item : cart->items) {
            orderScreenStateLog(QStringLiteral("  - API item: %1 x%2 @ €%3 [printed: %4]")
                    .arg(item.productName)
                    .arg(item.quantity)
                    .arg(item.price)
                    .arg(item.printedQuantity.value_or(0)));
            LocalCartItem line = LocalCartItem::fromCartItem(item, catalogue.get());
            orderScreenStateLog(QStringLiteral("Loading item %1: stored tax=%2, current tax=%3")
                    .arg(item.productName)
                    .arg(item.tax)
                    .arg(line.tax));
            loaded.append(std::move(line));
        }
        // A line this screen cannot book is left out: shown to nobody here, never saved back.
        CartLineCheck::Sifted sifted = CartLineCheck::sift(std::move(loaded));
        const QList<LocalCartItem> lines = std::move(sifted.kept);
        _isAcceptedByKitchen = cart->isAcceptedByKitchen.value_or(false);
        _cartItems = lines;
        _originalCartItems = lines;
        _isLoadingCart = false;
        _saves->loadSucceeded(cart->id, cart->updatedAt, cart->items);
        emit changed();
        orderScreenStateLog(QStringLiteral("_loadExistingCart: ✅ Loaded %1 items into state").arg(lines.size()));
        reportRefusedStoredLines(sifted.refusedNames);

        // Not while a payment or move of the seat is checked: the reload after it does this.
        if (cart->items.isEmpty() && !seatOnHold() &&
            (cart->status == QStringLiteral("active") || cart->status == QStringLiteral("checkout"))) {
            orderScreenStateLog(QStringLiteral("_loadExistingCart: Cart is empty but still active - marking as completed"));
            runTask(saveCart(QStringLiteral("completed")), orderScreenStateComponent);
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        orderScreenStateLog(QStringLiteral("❌ Error loading cart: ") + exceptionText(error));
        if (self && load != _cartLoads)
            co_return; // a newer load tells the seat's lines
        saves->loadFailed();
        if (!self || !isShown())
            co_return;
        _isLoadingCart = false;
        _cartLoadFailed = true;
        _cartLoadErrorText = caughtErrorText(error);
        emit changed();
    }
}

QCoro::Task<> OrderScreenState::loadSeatInfo() {
    QPointer<OrderScreenState> self(this);
    try {
        const MapData data = co_await services().mapService().getMapData(_branchId);
        if (!self || !isShown())
            co_return;
        _seat = OrderRules::seatFor(data, _seatId);
        _isKioskBranch = data.branch.isKioskMode;
        emit changed();
    } catch (...) {
        orderScreenStateLog(QStringLiteral("Error loading seat info: ") + exceptionText(std::current_exception()));
    }
}

QCoro::Task<> OrderScreenState::saveCart(std::optional<QString> status) {
    if (paymentBeingChecked())
        throw PaymentBeingCheckedError(seatHoldText());
    if (moveBeingChecked())
        throw MoveBeingCheckedError(seatHoldText());
    std::shared_ptr<CartSaveQueue> saves = _saves; // the queue outlives the screen
    co_await saves->save(std::move(status));
}

void OrderScreenState::backButton() { runBackDecision(OrderRules::BackTrigger::backButton); }

void OrderScreenState::systemBack() { runBackDecision(OrderRules::BackTrigger::systemBack); }

void OrderScreenState::fling(double velocityX) {
    if (OrderRules::isBackFling(velocityX))
        runBackDecision(OrderRules::BackTrigger::fling);
}

void OrderScreenState::runBackDecision(OrderRules::BackTrigger trigger) {
    if (!isBound() || !isShown())
        return;
    // While the pay step prints and saves, leaving would print its slips a second time; while a
    // send or a move runs, see isEditingLocked. Each of them ends within the client's limits.
    if (isEditingLocked()) {
        services().messages().showToast(isSending() ? QStringLiteral("Die Bestellung wird noch gesendet – bitte warten.")
                                                   : MoveRules::moveRunningText(),
                                        ToastType::Info, std::chrono::seconds(2));
        return;
    }
    if (isProcessingPayment())
        return;
    // The lines wait for the payment's or the move's check, which reads the seat again once
    // settled: the way back sends, prints and saves nothing meanwhile (each would be refused), it
    // only leaves.
    if (seatOnHold()) {
        services().mapDataProvider().invalidate(_branchId);
        go(RoutePaths::map(_branchId));
        return;
    }
    switch (OrderRules::decideBack(trigger, !_cartItems.isEmpty(), isSending(), hasCartChanged())) {
    case OrderRules::BackAction::send:
        runTask(_send->send(services()), orderScreenStateComponent);
        break;
    case OrderRules::BackAction::leave:
        runTask(navigateBackToMap(), orderScreenStateComponent);
        break;
    case OrderRules::BackAction::nothing:
        break;
    }
}

void OrderScreenState::retryLoad() {
    if (isBound() && isShown() && _cartLoadFailed)
        runTask(loadExistingCart(), orderScreenStateComponent);
}

void OrderScreenState::backToMap() {
    if (isBound() && isShown() && !isEditingLocked())
        runTask(navigateBackToMap(), orderScreenStateComponent);
}

bool OrderScreenState::isSaving() const { return _saves && _saves->isSaving(); }
