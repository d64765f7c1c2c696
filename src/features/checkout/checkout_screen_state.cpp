/*
 * Loads what a seat has to pay, holds the choice of payment method, splits and voucher, and hands
 * booking and output to two helper objects. start() launches three independent loads for cart,
 * payment methods and seat; the view leaves its loading state when the first two have finished.
 * Every load checks after its wait that the screen still exists and is shown before it touches a
 * member. State changes are followed by changed(), which also refreshes the split rows. A move of
 * the seat's table triggers a new read of the cart once it is settled.
 */
#include "features/checkout/checkout_screen_state.h"

#include "core/app_services.h"
#include "core/services/customer_notifier.h"
#include "core/models/map_data.h"
#include "core/providers/current_branch_id.h"
#include "core/routing/route_paths.h"
#include "core/services/cart_service.h"
#include "core/services/map_service.h"
#include "core/services/payment_service.h"
#include "core/services/unsettled_requests.h"
#include "core/utils/exception_text.h"
#include "core/utils/ids.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "core/utils/timer_source.h"
#include "features/checkout/checkout_view_model.h"
#include "shared/cart/table_move_check.h"

#include <QPointer>
#include <QTimer>

namespace {
const QString checkoutScreenStateComponent = QStringLiteral("CheckoutScreen");

void checkoutScreenStateLog(const QString &message) { Log::line(checkoutScreenStateComponent, message); }
} // namespace

CheckoutScreenState::CheckoutScreenState(QObject *parent)
    : ScreenState(parent), _splitRows(new PaymentSplitModel(this)), _booking(new CheckoutBooking(*this, *this)),
      _output(new CheckoutOutput(*this, *this)) {
    // The row model has no other source, so code that alters _paymentSplits must emit changed() or
    // the rows stay old.
    connect(this, &CheckoutScreenState::changed, _splitRows, [this] { _splitRows->update(_paymentSplits); });
    // The booking's changes are passed on as the screen's own, so the view needs to listen to one
    // signal.
    connect(_booking, &CheckoutBooking::changed, this, &CheckoutScreenState::changed);
}

CheckoutScreenState::~CheckoutScreenState() = default;

void CheckoutScreenState::bind(AppServices &services, const QString &branch, const QString &seat, bool split) {
    // A second call is ignored; the seat cannot be swapped on a bound screen.
    if (isBound())
        return;
    _branch = branch;
    _seat = seat;
    _split = split;
    ScreenState::bind(services);
}

void CheckoutScreenState::start() {
    // With a page, its arguments replace the values from bind().
    if (page()) {
        _branch = page()->argument(QStringLiteral("branch")).toString();
        _seat = page()->argument(QStringLiteral("seat")).toString();
        _split = page()->argument(QStringLiteral("split")).toBool();
    }
    // The booking gets its services first, because adopting an open booking follows directly.
    _booking->bind(services());
    // A booking of this seat whose outcome is still open is settled before anything is booked.
    _booking->adoptOpenBooking(_branch, _seat);
    // 1. After the first frame the POS settings follow this branch.
    QTimer::singleShot(0, this, &CheckoutScreenState::runPostFrameStep);
    // 2. and 3.
    _isSpecialSeat = CheckoutRules::isSpecialSeat(_seat);
    _selectedCustomerId = CheckoutRules::customerIdForSeat(_seat);
    // The customer button follows the shared customer list.
    connect(&services().customerNotifier(), &CustomerNotifier::changed, this, &CheckoutScreenState::changed);
    // A move from or to the seat holds it: from the start, and whenever one begins or ends.
    _moveWaitText = TableMoveCheck::moveWaitText(services(), _branch, _seat);
    // Connected after the first text is stored, so the handler has something to compare with.
    connect(&services().unsettledRequests(), &UnsettledRequests::changed, this, &CheckoutScreenState::_followMoveHold);
    emit pageChanged();
    // Sent before the loads begin, so the view has the route's values while it still shows the
    // loading state.
    emit changed();
    // 4. Side by side; none waits for another.
    runTask(_loadCart(), checkoutScreenStateComponent);
    runTask(_loadPaymentMethods(), checkoutScreenStateComponent);
    runTask(_loadSeatInfo(), checkoutScreenStateComponent);
}

void CheckoutScreenState::runPostFrameStep() {
    // The timer is tied to this object and does not fire after its destruction; this check covers
    // a screen that still exists but has been left, which must not switch the branch.
    if (isShown())
        services().currentBranchId().set(_branch);
}

void CheckoutScreenState::_followMoveHold() {
    const QString wait = TableMoveCheck::moveWaitText(services(), _branch, _seat);
    // The signal covers unsettled requests in general, so most of the filtering happens here: an
    // unchanged text means this seat is not affected.
    if (wait == _moveWaitText)
        return;
    // Just the step from a text to no text counts as the end. A change from one text to another
    // updates the display and leaves the cart alone.
    const bool ended = !_moveWaitText.isEmpty() && wait.isEmpty();
    _moveWaitText = wait;
    emit changed();
    // The cart shown may have gone to the other table, or come from it: what is paid is what the
    // seat holds now.
    if (ended) {
        checkoutScreenStateLog(QStringLiteral("The move of seat %1 is settled").arg(_seat));
        _readCartAgain();
    }
}

void CheckoutScreenState::_readCartAgain() {
    // A parked split cart cannot be read twice, since its record is removed on loading, and a load
    // in progress is not doubled. During a booking, after its success or with a card charge held,
    // the cart has to stay the one being paid.
    if (!isShown() || _split || _isLoading || _isProcessing || _checkoutSuccess || cardChargeHeld())
        return;
    checkoutScreenStateLog(QStringLiteral("The cart of seat %1 is read again").arg(_seat));
    // Cart and error are cleared together with the switch to loading, so the old amount cannot be
    // paid while the new cart is on its way. The attempts start again at 1.
    _cart.reset();
    _error.reset();
    _isLoading = true;
    emit changed();
    runTask(_loadCart(), checkoutScreenStateComponent);
}

QCoro::Task<> CheckoutScreenState::_loadCart(int attempt) {
    if (_split) {
        _loadSplitCart();
        co_return;
    }
    // The screen can be destroyed during the wait below. The guarded pointer turns null then, and
    // it is tested before isShown(), which would already use the object.
    QPointer<CheckoutScreenState> self(this);
    AppServices &app = services();
    try {
        const QString seatKey = Ids::withSeatPrefix(_seat);
        checkoutScreenStateLog(QStringLiteral("Loading cart for %1 (attempt %2)").arg(seatKey).arg(attempt));
        const std::optional<Cart> cart = co_await app.cartService().getCart(seatKey);
        if (!self || !isShown())
            co_return;
        // Reads 1 to 3 take a missing or "active" cart as a sign of being too early. The fourth
        // accepts what it gets: an active cart is shown, a missing one becomes the error below.
        if (attempt < CheckoutRules::activeCartReads && (!cart || cart->status == QLatin1String("active"))) {
            // The order screen's "checkout" save has not arrived yet.
            _cartWait = app.timers().singleShot(CheckoutRules::activeCartWait(attempt), [this, attempt] {
                if (isShown())
                    runTask(_loadCart(attempt + 1), checkoutScreenStateComponent);
            });
            // _isLoading stays true, so the view keeps loading between the attempts.
            co_return;
        }
        _cart = cart;
        _isLoading = false;
        if (!cart)
            _error = QStringLiteral("Kein Warenkorb gefunden");
        emit changed();
    } catch (...) {
        // Logged before the check of self, which is possible because no member is used.
        checkoutScreenStateLog(QStringLiteral("Error loading cart (attempt %1): %2").arg(attempt).arg(exceptionText(std::current_exception())));
        if (!self || !isShown())
            co_return;
        // A coroutine cannot await inside a catch block, so the repeat is started by a timer. No
        // error is set: the view keeps loading until a read succeeds. Failed reads count as
        // attempts too, so after three failures an active cart is accepted at once.
        _cartWait = app.timers().singleShot(CheckoutRules::failureRetryDelay(attempt), [this, attempt] {
            if (isShown())
                runTask(_loadCart(attempt + 1), checkoutScreenStateComponent);
        });
    }
}

void CheckoutScreenState::_loadSplitCart() {
    PreferencesStore &preferences = services().preferences();
    const QString key = CheckoutRules::splitCartKey(_branch, _seat);
    try {
        const std::optional<QString> text = preferences.getString(key);
        // This is also the outcome when the same part is opened again, because loading it removes
        // the record.
        if (!text) {
            if (isShown()) {
                _isLoading = false;
                _error = QStringLiteral("Keine Split-Daten gefunden");
                emit changed();
            }
            return;
        }
        // When parsing throws, the removal below is skipped and the parked part stays stored.
        SplitCartRecord record = SplitCartRecord::parse(text->toUtf8(), _seat, services().clock().now());
        _splitCartId = record.cartId;
        if (isShown()) {
            // The parsed parts are moved out, so the record must not be used for them afterwards;
            // its cart id was copied before.
            _cart = std::move(record.cart);
            _splitItems = std::move(record.splitItems);
            _isLoading = false;
            emit changed();
        }
        // A parked part is paid at most once.
        if (!preferences.remove(key))
            checkoutScreenStateLog(QStringLiteral("Could not remove the split cart ") + key);
    } catch (...) {
        const QString error = exceptionText(std::current_exception());
        checkoutScreenStateLog(QStringLiteral("Error loading split cart: ") + error);
        if (isShown()) {
            _isLoading = false;
            _error = QStringLiteral("Fehler beim Laden der Split-Daten: ") + error;
            emit changed();
        }
    }
}

QCoro::Task<> CheckoutScreenState::_loadSeatInfo() {
    QPointer<CheckoutScreenState> self(this);
    try {
        // Fresh, not the map's cache: the kiosk flag and the seat's name as they are now.
        const MapData data = co_await services().mapService().getMapData(_branch);
        if (!self || !isShown())
            co_return;
        // seatFor() supplies a fallback for an unknown seat, so a successful load always leaves a
        // record.
        _seatRecord = CheckoutRules::seatFor(data, _seat);
        _isKioskMode = data.branch.isKioskMode;
        emit changed();
    } catch (...) {
        // Not repeated and not shown as an error: seat name and kiosk flag keep their previous
        // values, and paying remains possible.
        checkoutScreenStateLog(QStringLiteral("Error loading seat info: ") + exceptionText(std::current_exception()));
    }
}

QCoro::Task<> CheckoutScreenState::_loadPaymentMethods(int attempt) {
    QPointer<CheckoutScreenState> self(this);
    AppServices &app = services();
    // Kept local until the remaining steps are done, so the view never sees the list without its
    // preselection.
    QList<PaymentMethod> methods;
    try {
        methods = co_await app.paymentService().getPaymentMethods();
    } catch (...) {
        checkoutScreenStateLog(QStringLiteral("Error loading payment methods (attempt %1): %2")
                .arg(attempt)
                .arg(exceptionText(std::current_exception())));
        if (!self || !isShown())
            co_return;
        // Repeated without limit like the cart, with its own attempt counter and timer, so neither
        // load delays the other.
        _paymentMethodsWait = app.timers().singleShot(CheckoutRules::failureRetryDelay(attempt), [this, attempt] {
            if (isShown())
                runTask(_loadPaymentMethods(attempt + 1), checkoutScreenStateComponent);
        });
        co_return;
    }
    if (!self || !isShown())
        co_return;
    std::optional<QString> lastMethodId;
    // A preference that cannot be read costs the preselection of the last method, not the payment
    // list.
    try {
        lastMethodId = app.preferences().getString(CheckoutRules::lastPaymentMethodKey(_branch));
    } catch (...) {
        checkoutScreenStateLog(QStringLiteral("Error loading last payment: ") + exceptionText(std::current_exception()));
    }
    // A card charge kept for this seat books with its own method: it is the one shown.
    if (const std::optional<HeldCardCharge> &charge = heldCardCharge(); charge && charge->methodId)
        lastMethodId = charge->methodId;
    // An id that is not in the list gives the default method or none, so the log line below
    // compares ids before it speaks of a restored method.
    const std::optional<PaymentMethod> preselected = CheckoutRules::preselectedMethod(methods, lastMethodId);
    if (preselected && lastMethodId && preselected->id == *lastMethodId)
        checkoutScreenStateLog(QStringLiteral("Restored last used payment: ") + preselected->name);
    _paymentMethods = methods;
    _isLoadingPaymentMethods = false;
    _selectedPaymentMethod = preselected;
    emit changed();
}

QString CheckoutScreenState::contentView() const {
    // The order is the priority: an error of the cart stays behind the loading view until the
    // payment methods have arrived too, and it hides a running process.
    if (_isLoading || _isLoadingPaymentMethods)
        return QStringLiteral("loading");
    if (_error)
        return QStringLiteral("error");
    if (_isProcessing)
        return QStringLiteral("processing");
    return QStringLiteral("content");
}

QString CheckoutScreenState::headerSubtitle() const {
    if (_isProcessing)
        return QStringLiteral("Wird verarbeitet...");
    return _checkoutSuccess ? QString() : QStringLiteral("Kasse");
}

QVariantMap CheckoutScreenState::preview() const {
    CheckoutViewModel::PreviewInput input;
    input.cart = _cart;
    // Until the seat's data arrives the preview gets no name from here.
    if (_seatRecord)
        input.seatName = _seatRecord->name;
    input.voucherDiscount = _voucherDiscount;
    input.voucherCode = _voucherCode;
    input.selectedMethod = _selectedPaymentMethod;
    return CheckoutViewModel::preview(input);
}

QVariantList CheckoutScreenState::paymentChips() const {
    return CheckoutViewModel::paymentChips(_paymentMethods, _selectedPaymentMethod, _isSplitPayment);
}

bool CheckoutScreenState::paymentActionsEnabled() const {
    // In split mode the single method is not asked; the splits must each have a method and meet
    // the amount due after the voucher.
    if (_isSplitPayment)
        return _areSplitPaymentsValid();
    return _selectedPaymentMethod.has_value();
}

void CheckoutScreenState::setSplitPayment(bool on, QList<PaymentSplitEntry> splits) {
    if (paymentChoiceLocked())
        return;
    // Switching split mode on or off drops the chosen method.
    if (on != _isSplitPayment)
        _selectedPaymentMethod.reset();
    _isSplitPayment = on;
    // The list is replaced as a whole, so callers pass every split and not just the new one.
    _paymentSplits = std::move(splits);
    emit changed();
}

void CheckoutScreenState::setVoucher(double discount, std::optional<QString> code) {
    if (paymentChoiceLocked())
        return;
    // The splits are left as they are, but the amount due moves. Splits of 10 and 20 fit a bill of
    // 30; a voucher of 5 lowers it to 25, and paymentActionsEnabled() turns false until the splits
    // are adapted.
    _voucherDiscount = discount;
    _voucherCode = std::move(code);
    emit changed();
}

void CheckoutScreenState::setProcessing(bool on, const QString &status) {
    _isProcessing = on;
    _processingStatus = status;
    emit changed();
}

void CheckoutScreenState::setCheckoutSuccess() {
    // The three fields change before the one signal, so the view does not see a moment that is
    // neither processing nor successful.
    _isProcessing = false;
    _checkoutSuccess = true;
    _processingStatus.clear();
    emit changed();
}

CheckoutTotals CheckoutScreenState::_calculateTotals() const {
    // Calculated anew on each call, so it follows the cart; without a cart the sums are 0.
    return CheckoutRules::totals(_cart ? _cart->items : QList<CartItem>());
}

double CheckoutScreenState::_calculateAmountDue() const {
    // The voucher is taken off the gross sum, and the result can be negative.
    return CheckoutRules::amountDue(_calculateTotals().grossTotal, _voucherDiscount);
}

bool CheckoutScreenState::_areSplitPaymentsValid() const {
    return CheckoutRules::areSplitPaymentsValid(_isSplitPayment, _paymentSplits, _calculateAmountDue());
}

void CheckoutScreenState::selectPaymentMethod(const QString &methodId) {
    if (paymentChoiceLocked())
        return;
    for (const PaymentMethod &method : std::as_const(_paymentMethods)) {
        if (method.id == methodId) {
            // Choosing a single method ends split mode and drops the splits. An id that is not in
            // the list changes nothing and sends no signal.
            _selectedPaymentMethod = method;
            _isSplitPayment = false;
            _paymentSplits.clear();
            emit changed();
            return;
        }
    }
}

void CheckoutScreenState::voucherChipTapped() {
    if (paymentChoiceLocked())
        return;
    // The chip is a switch: with a voucher set a tap removes it, otherwise it opens the input. The
    // discount itself arrives later through setVoucher().
    if (voucherChipSelected()) {
        _clearVoucher();
        return;
    }
    _showVoucherInput = true;
    emit changed();
}

void CheckoutScreenState::backFromCheckout() {
    // Leaving is refused while a booking runs, so its result still finds this screen.
    if (!isBound() || _isProcessing)
        return;
    // With a card charge held the way back goes through a confirmation, which then decides about
    // leaving.
    if (cardChargeHeld()) {
        runTask(_confirmLeaveWithHeldCharge(), checkoutScreenStateComponent);
        return;
    }
    // The current time in milliseconds gives the order route a new refresh value on each return.
    const QString refresh = QString::number(services().clock().now().toMSecsSinceEpoch());
    go(RoutePaths::order(_branch, CheckoutRules::lastSegment(_seat), refresh));
}

void CheckoutScreenState::backToOverview() {
    if (isBound())
        go(RoutePaths::map(_branch));
}

