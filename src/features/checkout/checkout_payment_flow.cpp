// The payment flow of the checkout screen: the checks and what a tap books, made on the screen;
// the booking itself is the screen's CheckoutBooking. Also the "Senden" dialog that picks a
// sharing channel, the way out after a booking and the question before leaving with a card
// charge not yet booked.
#include "features/checkout/checkout_screen_state.h"

#include "core/app_services.h"
#include "core/error/error_info.h"
#include "core/error/message_center.h"
#include "core/routing/route_paths.h"
#include "core/utils/clock.h"
#include "core/utils/currency_text.h"
#include "core/utils/log.h"
#include "core/utils/timer_source.h"
#include "core/services/unsettled_payments.h"
#include "features/checkout/checkout_late_landing.h"
#include "features/checkout/checkout_payment_rules.h"
#include "features/checkout/checkout_payment_record.h"
#include "features/checkout/checkout_pending_bookings.h"
#include "features/checkout/checkout_toast.h"
#include "features/checkout/send_options_dialog_state.h"
#include "shared/cart/table_move_check.h"
#include "shared/widgets/confirm_dialog_state.h"
#include "core/dialogs/dialog_service.h"

namespace {

const QString checkoutPaymentFlowComponent = QStringLiteral("CheckoutScreen");
using CheckoutToast::toast;
// The special seat's "Absenden" among the output modes of a tap.
const QString specialOrderMode = QStringLiteral("special-order");

} // namespace

void CheckoutScreenState::processPayment(const QString &mode) {
    if (mode != specialOrderMode)
        _tapToBook(mode);
}

void CheckoutScreenState::processSpecialOrder() { _tapToBook(specialOrderMode); }

void CheckoutScreenState::_tapToBook(const QString &mode) {
    if (!isBound() || !isShown())
        return;
    MessageCenter &messages = services().messages();
    if (_isProcessing) {
        // The seat's booking is being read: the tap is told so (the buttons of a running road
        // are hidden behind its progress).
        if (bookingUncertain())
            toast(messages, _bookingWaitText(), ErrorColors::orange);
        return;
    }
    if (_sayMoveHold())
        return;
    CheckoutPendingBookings &pending = CheckoutPendingBookings::of(services());
    if (bookingUncertain()) {
        // A booking that may exist is looked for first; nothing is booked until it is settled.
        if (!_booking->uncertainBookingEnded()) {
            _booking->recheckUncertainBooking();
            return;
        }
        // It ended while the screen stayed (its bound, a change of server, or another check
        // settled it): what the record says now answers the tap.
        _booking->forgetUncertainBooking();
        QString invoice;
        if (pending.foundBooked(_branch, _seat, &invoice)) {
            toast(messages, CheckoutLateLanding::settledMeanwhileText(true, invoice), ErrorColors::orange,
                  std::chrono::seconds(6));
            _readCartAgain(); // what is still open at the table, if anything
            return;
        }
    }
    // One kept since this screen opened (another screen's, or read back after a restart): its
    // check starts here.
    _booking->adoptOpenBooking(_branch, _seat);
    if (bookingUncertain())
        return;
    // Still held: a checkout of this seat sent from another screen waits for its reply.
    if (services().unsettledPayments().isUnsettled(_branch, _seat)) {
        toast(messages, _bookingWaitText(), ErrorColors::orange);
        return;
    }
    // The seat's last booking was found not made (or could not be checked), yet the backend may
    // still book it late: a new one could book the same units twice, so staff look first.
    if (const std::optional<UnsettledRequest> asking = pending.askingFirst(_branch, _seat)) {
        if (!_askingToBookAgain)
            runTask(_askBeforeBookingAgain(mode, *asking), checkoutPaymentFlowComponent);
        return;
    }
    _bookPayment(mode);
}

bool CheckoutScreenState::_sayMoveHold() {
    const QString wait = TableMoveCheck::moveWaitText(services(), _branch, _seat);
    if (wait.isEmpty())
        return false;
    Log::line(checkoutPaymentFlowComponent, QStringLiteral("Seat %1 is held by a move: nothing booked").arg(_seat));
    toast(services().messages(), wait, ErrorColors::orange);
    return true;
}

QString CheckoutScreenState::_bookingWaitText() const {
    const std::optional<UnsettledRequest> entry =
        services().unsettledRequests().find(CheckoutPaymentRecord::keyOf(_branch, _seat));
    return entry && entry->holds() && !entry->waitText.isEmpty() ? entry->waitText : UnsettledPayments::checkingText;
}

void CheckoutScreenState::_bookPayment(const QString &mode) {
    if (mode == specialOrderMode) {
        runTask(_processSpecialOrder(), checkoutPaymentFlowComponent);
        return;
    }
    // The card was charged already: only the booking is repeated.
    if (cardChargeHeld()) {
        _booking->rebookHeldCardCharge(mode);
        return;
    }
    runTask(_processPayment(mode), checkoutPaymentFlowComponent);
}

QCoro::Task<> CheckoutScreenState::_askBeforeBookingAgain(QString mode, UnsettledRequest asked) {
    QPointer<CheckoutScreenState> self(this);
    const quint64 revision = asked.revision;
    _askingToBookAgain = true;
    std::unique_ptr<DialogState> question = std::make_unique<ConfirmDialogState>(
        CheckoutLateLanding::bookAgainTitle,
        CheckoutLateLanding::bookAgainQuestion(asked.askReason, asked.askingSince, mode == specialOrderMode),
        CheckoutLateLanding::cancelLabel, CheckoutLateLanding::bookAgainLabel, false);
    const std::optional<QVariant> answer = co_await services().dialogs().open(std::move(question));
    if (!self)
        co_return;
    _askingToBookAgain = false;
    if (!answer || !isShown() || _isProcessing)
        co_return;
    // The answer is to the question about the seat as it stood then: only that one books.
    CheckoutPendingBookings &pending = CheckoutPendingBookings::of(services());
    const std::optional<UnsettledRequest> asking = pending.askingFirst(_branch, _seat);
    if (!asking) {
        QString invoice;
        const bool found = pending.foundBooked(_branch, _seat, &invoice);
        Log::line(checkoutPaymentFlowComponent,
                  QStringLiteral("\"Zuerst prüfen\" of %1 answered after its booking settled: nothing booked").arg(_seat));
        toast(services().messages(), CheckoutLateLanding::settledMeanwhileText(found, invoice), ErrorColors::orange,
              std::chrono::seconds(6));
        // Settled as open again (a cart gone, read once more): that check comes first.
        if (!bookingUncertain())
            _booking->adoptOpenBooking(_branch, _seat);
        co_return;
    }
    if (asking->revision != revision) {
        _tapToBook(mode); // asked anew about what is known now
        co_return;
    }
    // A move of the table began while the question was open: nothing is booked (a card would be
    // charged before the booking's own check), and the question stays for the tap after it.
    if (_sayMoveHold())
        co_return;
    pending.checkedFirst(_branch, _seat);
    _bookPayment(mode);
}

CheckoutRequest CheckoutScreenState::_manualRequest() const {
    CheckoutRequest request;
    request.seat = CheckoutRules::lastSegment(_seat);
    if (_isSplitPayment) {
        request.paymentMethodId = _paymentSplits.isEmpty() || !_paymentSplits.first().method
                                      ? QString()
                                      : _paymentSplits.first().method->id;
        QList<CheckoutPaymentSplit> splits;
        for (const PaymentSplitEntry &split : _paymentSplits) {
            if (split.method)
                splits.append(CheckoutPaymentSplit{split.method->id, split.amount});
        }
        request.paymentSplits = splits;
    } else {
        request.paymentMethodId = _selectedPaymentMethod ? _selectedPaymentMethod->id : QString();
    }
    if (_splitItems && !_splitItems->isEmpty()) {
        request.cartId = _splitCartId;
        request.splitItems = *_splitItems;
    } else if (_cart) {
        request.cartId = _cart->id;
    }
    request.customerId = _selectedCustomerId;
    return request;
}

CheckoutBookingData CheckoutScreenState::bookingData(const QString &mode) const {
    CheckoutBookingData data;
    data.branch = _branch;
    data.seat = _seat;
    data.split = _split;
    data.mode = mode;
    data.request = _manualRequest();
    data.voucherDiscount = _voucherDiscount;
    data.voucherCode = _voucherCode;
    if (_voucherRemainingValue && _voucherType != QStringLiteral("percentage"))
        data.voucherBalance = _voucherDiscount + *_voucherRemainingValue;
    data.grossTotal = _calculateTotals().grossTotal;
    if (_selectedPaymentMethod)
        data.selectedMethodId = _selectedPaymentMethod->id;
    data.isCash = CheckoutPayment::isCashPayment(_isSplitPayment, _paymentSplits, _selectedPaymentMethod);
    data.output = outputValues();
    data.cartBefore = _cart;
    return data;
}

CheckoutOutputValues CheckoutScreenState::outputValues() const {
    CheckoutOutputValues values;
    values.branch = _branch;
    values.seat = _seat;
    if (_seatRecord)
        values.seatName = _seatRecord->name;
    values.receipt.cart = _cart;
    values.receipt.voucherCode = _voucherCode;
    values.receipt.voucherDiscount = _voucherDiscount;
    if (_selectedPaymentMethod)
        values.receipt.paymentMethodName = _selectedPaymentMethod->name;
    values.receipt.isKioskMode = _isKioskMode;
    return values;
}

QCoro::Task<> CheckoutScreenState::_processPayment(QString mode) {
    setProcessing(true, QStringLiteral("Zahlungsinformationen werden geprüft..."));
    const double amountDue = _calculateAmountDue();
    MessageCenter &messages = services().messages();
    // A bill that only returns deposits is booked as a cash-out, except on the deposit-return
    // seat itself.
    if (amountDue < 0 && !CheckoutRules::lastSegment(_seat).contains(QStringLiteral("special-deposit-return"))) {
        toast(messages, QStringLiteral("Reine Pfandretoure bitte über Kassenausgang/Retoure buchen."), ErrorColors::orange);
        setProcessing(false);
        co_return;
    }
    // Split payments must add up, and SumUp cannot take part in them.
    if (_isSplitPayment) {
        if (!_areSplitPaymentsValid()) {
            toast(messages, QStringLiteral("Split-Zahlungen stimmen nicht mit dem Betrag überein."), ErrorColors::red);
            setProcessing(false);
            co_return;
        }
        for (const PaymentSplitEntry &split : std::as_const(_paymentSplits)) {
            if (split.method && split.method->isSumUp) {
                toast(messages, QStringLiteral("SumUp ist bei Split-Zahlungen nicht verfügbar."), ErrorColors::red);
                setProcessing(false);
                co_return;
            }
        }
    }
    // Card paths: the money is taken on a terminal or on SumUp before anything is booked. Splits
    // and an amount due of 0 are always booked by hand.
    if (const std::optional<QString> provider =
            _selectedPaymentMethod ? _selectedPaymentMethod->resolvedTerminalProvider() : std::nullopt;
        provider && amountDue > 0 && !_isSplitPayment) {
        QPointer<CheckoutScreenState> self(this);
        if (*provider == QLatin1String("sumup")) {
            co_await _booking->processSumUpPayment(mode);
            co_return;
        }
        const bool handled = co_await _booking->processTerminalPayment(*provider, mode);
        if (handled || !self || !isShown())
            co_return;
    }
    _booking->book(mode);
}

QCoro::Task<> CheckoutScreenState::_processSpecialOrder() {
    setProcessing(true, QStringLiteral("Sonderbuchung wird abgesendet..."));
    CheckoutRequest request;
    request.seat = CheckoutRules::lastSegment(_seat);
    request.paymentMethodId = _paymentMethods.isEmpty() ? QStringLiteral("none") : _paymentMethods.first().id;
    if (_cart)
        request.cartId = _cart->id;
    // What an unknown outcome is settled with: the whole cart of the seat is booked.
    CheckoutBookingData data;
    data.branch = _branch;
    data.seat = _seat;
    data.request = request;
    data.cartBefore = _cart;
    _booking->bookSpecialOrder(std::move(data));
    co_return;
}

void CheckoutScreenState::redirectAfterCheckout(bool toOrderScreen) {
    if (!isBound())
        return;
    // The success view stays this long.
    const std::chrono::milliseconds wait = _split ? std::chrono::seconds(2) : std::chrono::seconds(1);
    _redirectWait = services().timers().singleShot(wait, [this, toOrderScreen] {
        if (isShown())
            runTask(_leaveAfterCheckout(toOrderScreen), checkoutPaymentFlowComponent);
    });
}

QCoro::Task<> CheckoutScreenState::_leaveAfterCheckout(bool toOrderScreen) {
    AppServices &app = services();
    if (toOrderScreen) {
        const QString refresh = QString::number(app.clock().now().toMSecsSinceEpoch());
        go(RoutePaths::order(_branch, CheckoutRules::lastSegment(_seat), refresh));
        co_return;
    }
    co_await leaveAfterOrder(_branch);
}

QString CheckoutScreenState::heldCardChargeText() const {
    const std::optional<HeldCardCharge> &charge = heldCardCharge();
    if (!charge)
        return {};
    QString text = charge->displayName + QStringLiteral(": ") + formatCurrency(charge->amount) +
                   QStringLiteral(" belastet, noch nicht gebucht");
    if (charge->transactionCode)
        text += QStringLiteral(" (Transaktion ") + *charge->transactionCode + QLatin1Char(')');
    return text;
}

QCoro::Task<> CheckoutScreenState::_confirmLeaveWithHeldCharge() {
    QPointer<CheckoutScreenState> self(this);
    std::unique_ptr<DialogState> dialog = std::make_unique<ConfirmDialogState>(
        QStringLiteral("Zahlung nicht gebucht"),
        QStringLiteral("Kartenzahlung erfolgt, aber nicht gebucht. Trotzdem verlassen?"),
        QStringLiteral("Bleiben"), QStringLiteral("Verlassen"), true);
    const std::optional<QVariant> answer = co_await services().dialogs().open(std::move(dialog));
    if (!answer || !self || !isShown() || !cardChargeHeld() || _isProcessing)
        co_return;
    // What staff need to book it in the back office.
    const HeldCardCharge &charge = *heldCardCharge();
    Log::line(checkoutPaymentFlowComponent,
              QStringLiteral("⚠️ Left with an unbooked card charge: provider %1, transaction %2, amount %3")
                  .arg(charge.providerId, charge.transactionCode.value_or(QStringLiteral("-")),
                       QString::number(charge.amount, 'f', 2)));
    _booking->forgetHeldCardCharge();
    CheckoutPendingBookings::of(services()).dropCharge(_branch, _seat);
    const QString refresh = QString::number(services().clock().now().toMSecsSinceEpoch());
    go(RoutePaths::order(_branch, CheckoutRules::lastSegment(_seat), refresh));
}

void CheckoutScreenState::showSendOptions() {
    if (!isBound() || !isShown() || _isProcessing || _sayMoveHold())
        return;
    runTask(_showSendOptions(), checkoutPaymentFlowComponent);
}

QCoro::Task<> CheckoutScreenState::_showSendOptions() {
    QPointer<CheckoutScreenState> self(this);
    std::unique_ptr<DialogState> dialog = std::make_unique<SendOptionsDialogState>();
    const std::optional<QVariant> mode = co_await services().dialogs().open(std::move(dialog));
    if (!mode || !self || !isShown())
        co_return;
    processPayment(mode->toString());
}
