// The checkout's card roads: a sale on a card terminal or on SumUp, then the booking. Once the
// card has been charged the result is held on the screen until its booking succeeds, so a failed
// booking can be repeated without charging the card a second time. The sale and everything after
// it run on the job runner with copied data; the screen is touched only while it is shown.
#include "features/checkout/checkout_screen_state.h"

#include "core/app_services.h"
#include "core/error/error_info.h"
#include "core/error/message_center.h"
#include "core/network/request_outcome.h"
#include "core/routing/route_paths.h"
#include "core/services/order_service.h"
#include "core/services/payment/payment_provider_registry.h"
#include "core/services/payment/sumup/sumup_service.h"
#include "core/utils/clock.h"
#include "core/utils/currency_text.h"
#include "core/utils/detached.h"
#include "core/utils/exception_text.h"
#include "core/utils/job_runner.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "features/checkout/checkout_payment_rules.h"
#include "features/checkout/checkout_toast.h"
#include "shared/widgets/confirm_dialog_state.h"
#include "core/dialogs/dialog_service.h"

namespace {

using CheckoutPayment::textMember;
const QString checkoutCardPaymentComponent = QStringLiteral("CheckoutScreen");
// The terminal road's own console lines.
const QString terminalComponent = QStringLiteral("Checkout");
// Stored in the charge by _processSumUpPayment and looked for by isSumUp. The tip rule, the error
// prefix and the way off the screen all follow from that match.
const QString sumUpId = QStringLiteral("sumup");
using CheckoutToast::toast;

void checkoutCardPaymentLog(const QString &message) { Log::line(checkoutCardPaymentComponent, message); }

// Added on a line of its own below the failure text, so that staff do not ask for the card again:
// the next tap repeats the booking alone.
const QString heldChargeNote =
    QStringLiteral("Die Karte wurde bereits belastet – erneut tippen wiederholt nur die Buchung.");

bool isSumUp(const CheckoutScreenState::HeldCardCharge &charge) { return charge.providerId == sumUpId; }

QString orderIdNow(AppServices &app) {
    // Milliseconds since the epoch, so 1700000000000 becomes "order-1700000000000". The id is made
    // anew for every sale and is not kept with the charge.
    return QStringLiteral("order-") + QString::number(app.clock().now().toMSecsSinceEpoch());
}
} // namespace

// Returns an empty string when no charge is held. Otherwise it joins name, sum and state; with
// displayName "SumUp" and code "T1" the text starts with "SumUp: " and ends with "(Transaktion
// T1)".
QString CheckoutScreenState::heldCardChargeText() const {
    if (!_heldCardCharge)
        return {};
    QString text = _heldCardCharge->displayName + QStringLiteral(": ") + formatCurrency(_heldCardCharge->amount) +
                   QStringLiteral(" belastet, noch nicht gebucht");
    // A provider may report success without a transaction code; the bracket is then left out
    // rather than shown empty.
    if (_heldCardCharge->transactionCode)
        text += QStringLiteral(" (Transaktion ") + *_heldCardCharge->transactionCode + QLatin1Char(')');
    return text;
}

// Reads the live cart, seat and amount, so it has to be called while the screen exists and before
// the sale is handed to the job.
PaymentRequest CheckoutScreenState::_terminalSaleRequest(const QString &providerId) const {
    QList<PaymentLineItem> lines;
    // With no cart loaded the sale has no lines but still asks for the full amount, which is
    // calculated separately.
    if (_cart) {
        for (const CartItem &item : _cart->items)
            lines.append(PaymentLineItem{item.quantity});
    }
    // The seat's own key stands in when its record has not been found, so the title is not left
    // without a seat.
    const QString seatName = _seatRecord ? _seatRecord->name : _seat;
    // The closing flag is read off the provider id: it is true for an id such as "abc-tap-to-pay"
    // and false for plain "abc".
    return PaymentRequest(_calculateAmountDue(), QStringLiteral("EUR"), orderIdNow(services()),
                          QStringLiteral("Bestellung ") + seatName, lines,
                          providerId.endsWith(QLatin1String("-tap-to-pay")));
}

// Freezes the screen's state for a job. Apart from the transaction code, the terminal tip and the
// charge itself, the contents come from the screen as it is at the moment of the call, for a
// rebooking too.
CheckoutScreenState::CardBookingData CheckoutScreenState::_cardBookingData(const QString &mode,
                                                                           HeldCardCharge charge) const {
    CardBookingData data;
    data.booking = _bookingData(mode);
    data.booking.request.paymentSplits.reset(); // card roads never run in split mode
    // Not yet set for a new sale, whose runner fills it in after the charge. For a rebooking it is
    // the code of the earlier charge.
    data.booking.request.transactionCode = charge.transactionCode;
    // SumUp leaves the tip from _bookingData untouched. A terminal charge overrides it with its
    // own, because that is the tip taken along with the card.
    if (!isSumUp(charge))
        data.booking.request.tipAmount = charge.tipAmount;
    // Moved last, since the lines above still read the charge.
    data.charge = std::move(charge);
    data.amountDue = _calculateAmountDue();
    return data;
}

void CheckoutScreenState::_holdCardCharge(HeldCardCharge charge) {
    // At most one charge is held at a time; a new one takes the place of the old. changed() then
    // lets the views read it.
    _heldCardCharge = std::move(charge);
    emit changed();
}

// False means the terminal cannot be used and the payment is to be booked by hand; it is returned
// only before a sale. True means there is nothing left to do for the caller, whether the sale was
// started, the setup is missing or the screen has gone.
QCoro::Task<bool> CheckoutScreenState::_processTerminalPayment(QString providerId, QString mode) {
    QPointer<CheckoutScreenState> self(this);
    AppServices &app = services();
    // The registry's pointer is watched rather than held plain, because the provider could be
    // destroyed while one of its own answers is awaited.
    QPointer<PaymentTerminalProvider> provider(app.paymentProviderRegistry().get(providerId));
    if (!provider) {
        checkoutCardPaymentLog(QStringLiteral("Unknown terminal provider ") + providerId + QStringLiteral(": booked by hand"));
        co_return false;
    }
    if (!co_await provider->isSupported()) {
        checkoutCardPaymentLog(QStringLiteral("Terminal provider ") + providerId +
            QStringLiteral(" is not supported on this platform: booked by hand"));
        co_return false;
    }
    // Once the provider is known to be supported, a lost screen or provider ends the attempt
    // quietly. Answering false here would read as a request to book by hand.
    if (!self || !provider)
        co_return true;
    const bool configured = co_await provider->isConfigured();
    // The order matters: isShown() is a call on this object and may be made only after self has
    // proved that it still exists.
    if (!self || !isShown() || !provider)
        co_return true;
    const QString name = provider->displayName();
    if (!configured) {
        toast(app.messages(), name + QStringLiteral(" ist nicht konfiguriert. Bitte im Backoffice einrichten."),
              ErrorColors::orange);
        // The screen goes back to being usable, so that staff can choose another way to pay.
        setProcessing(false);
        co_return true;
    }
    setProcessing(true, name + QStringLiteral(" Zahlung wird gestartet..."));
    // The request and the booking data below are built with no suspension in between, so cart and
    // sum cannot be changed by other events from one to the next.
    const PaymentRequest request = _terminalSaleRequest(providerId);
    HeldCardCharge charge;
    charge.providerId = providerId;
    charge.displayName = name;
    // Taken from the request, so heldCardChargeText later names the sum that was really sent to
    // the terminal.
    charge.amount = request.amount();
    const CardBookingData data = _cardBookingData(mode, charge);
    // The sale and what follows it end even when the screen goes meanwhile.
    QPointer<CheckoutScreenState> screen(this);
    // The copies travel by value and the screen as a QPointer, so the job neither keeps the screen
    // alive nor depends on it. app is captured by reference and must live longer than the job.
    app.jobs().run(checkoutCardPaymentComponent, [&app, provider, request, data, screen]() {
        return _runTerminalSale(app, provider, request, data, screen);
    });
    co_return true;
}

// Uses no this, only its parameters. That lets the sale, and the booking after it, run to their
// end when the screen has been closed meanwhile.
QCoro::Task<> CheckoutScreenState::_runTerminalSale(AppServices &app, QPointer<PaymentTerminalProvider> provider,
                                                   PaymentRequest request, CardBookingData data,
                                                   QPointer<CheckoutScreenState> screen) {
    // Tests both that the screen still exists and that it is in view. It refers to the parameter
    // in this coroutine's frame and asks afresh at each call, so it can be used after any
    // co_await.
    auto shown = [&screen] { return screen && screen->isShown(); };
    // Stands as the outcome if the provider has gone by now; no sale is tried then, and staff see
    // the ordinary failure text.
    PaymentTerminalResult result =
        PaymentTerminalResult::failed(data.charge.displayName + QStringLiteral(" Zahlung fehlgeschlagen"));
    if (provider)
        result = co_await provider->startSale(request);
    // Nothing is held or booked on this path. With the screen out of view the failure is not shown
    // either.
    if (!result.isSuccess()) {
        if (shown()) {
            const QString text =
                result.message.value_or(data.charge.displayName + QStringLiteral(" Zahlung fehlgeschlagen"));
            toast(app.messages(), text,
                  result.status == PaymentTerminalStatus::cancelled ? ErrorColors::orange : ErrorColors::red);
            screen->setProcessing(false);
        }
        co_return;
    }
    data.charge.transactionCode = result.transactionCode;
    data.charge.tipAmount = result.tipAmount;
    // The request was copied before the sale and is what checkout() sends, so code and tip have to
    // be set here as well as in the charge.
    data.booking.request.transactionCode = result.transactionCode;
    data.booking.request.tipAmount = result.tipAmount;
    // Comes before the booking, so that the charge is already on the screen if the booking fails.
    // A screen that has gone is skipped, and the booking is still tried from data.
    if (screen)
        screen->_holdCardCharge(data.charge);
    co_await _bookCardCharge(app, std::move(data), screen);
}

QCoro::Task<> CheckoutScreenState::_processSumUpPayment(QString mode) {
    QPointer<CheckoutScreenState> self(this);
    AppServices &app = services();
    // Fetched before the first suspension, so the catch block can reach it without going through
    // this object.
    MessageCenter &messages = app.messages();
    try {
        const double amountDue = _calculateAmountDue();
        const bool available = co_await app.sumUpService().isAvailable();
        // After the wait the screen may be destroyed or out of view. No sale has been started by
        // then, so leaving without a word loses nothing.
        if (!self || !isShown())
            co_return;
        if (!available) {
            toast(messages, QStringLiteral("SumUp ist nicht verfügbar. Bitte überprüfen Sie die Einstellungen."),
                  ErrorColors::orange);
            setProcessing(false);
            co_return;
        }
        const QString orderId = orderIdNow(app);
        const QString title = QStringLiteral("Bestellung ") + (_seatRecord ? _seatRecord->name : _seat);
        HeldCardCharge charge;
        charge.providerId = sumUpId;
        charge.displayName = QStringLiteral("SumUp");
        charge.amount = amountDue;
        const CardBookingData data = _cardBookingData(mode, charge);
        QPointer<CheckoutScreenState> screen(this);
        app.jobs().run(checkoutCardPaymentComponent, [&app, orderId, title, data, screen]() {
            return _runSumUpSale(app, orderId, title, data, screen);
        });
    } catch (...) {
        const QString error = exceptionText(std::current_exception());
        checkoutCardPaymentLog(QStringLiteral("❌ SumUp payment failed: ") + error);
        // The log line above is written in any case; the toast and the reset need a living screen.
        if (self && isShown()) {
            toast(messages, QStringLiteral("Fehler bei der SumUp Zahlung: ") + error, ErrorColors::red);
            setProcessing(false);
        }
    }
}

// The SumUp counterpart of _runTerminalSale: charge, hold, book, in that order. The steps differ
// in that no tip is read from the result and a failure is shown in red throughout.
QCoro::Task<> CheckoutScreenState::_runSumUpSale(AppServices &app, QString orderId, QString title,
                                                CardBookingData data, QPointer<CheckoutScreenState> screen) {
    auto shown = [&screen] { return screen && screen->isShown(); };
    // Charges the sum frozen in data, not what the screen may show by now.
    const SumUpPaymentResult result = co_await app.sumUpService().processPayment(orderId, title, data.amountDue);
    if (!result.success) {
        if (shown()) {
            toast(app.messages(), result.message.value_or(QStringLiteral("SumUp Zahlung fehlgeschlagen")),
                  ErrorColors::red);
            screen->setProcessing(false);
        }
        co_return;
    }
    data.charge.transactionCode = result.transactionCode;
    data.booking.request.transactionCode = result.transactionCode;
    if (screen)
        screen->_holdCardCharge(data.charge);
    co_await _bookCardCharge(app, std::move(data), screen);
}

// May be called only while a charge is held, as the optional is dereferenced untested. It goes
// straight to _bookCardCharge, past both sale runners, so the card is not asked for again.
void CheckoutScreenState::_rebookHeldCardCharge(const QString &mode) {
    setProcessing(true, QStringLiteral("Rechnung wird erstellt..."));
    // Works on a copy; the held charge itself is cleared in _bookCardCharge after a successful
    // booking.
    const CardBookingData data = _cardBookingData(mode, *_heldCardCharge);
    AppServices &app = services();
    QPointer<CheckoutScreenState> screen(this);
    app.jobs().run(checkoutCardPaymentComponent, [&app, data, screen]() { return _bookCardCharge(app, data, screen); });
}

// The common end of both sales and of a rebooking. The order of steps is fixed: book, clear the
// held charge, redeem the voucher, print the slips, remove the stored cart, then leave the screen.
QCoro::Task<> CheckoutScreenState::_bookCardCharge(AppServices &app, CardBookingData data,
                                                  QPointer<CheckoutScreenState> screen) {
    auto shown = [&screen] { return screen && screen->isShown(); };
    const bool sumUp = isSumUp(data.charge);
    const BookingData &booking = data.booking;
    const QString prefix =
        sumUp ? QStringLiteral("Fehler bei der SumUp Zahlung: ") : QStringLiteral("Fehler beim Abschließen: ");
    Json reply;
    Cart before;
    std::exception_ptr failure;
    bool sent = false;
    try {
        if (shown())
            screen->setProcessing(true, QStringLiteral("Rechnung wird erstellt..."));
        before = co_await _cartBeforeBooking(app, booking);
        // Set between the cart read and the request. An error while reading the cart therefore
        // counts as not sent, and an error from checkout() as possibly booked.
        sent = true;
        reply = co_await app.orderService().checkout(booking.request);
    } catch (...) {
        // The handler only stores the exception, because co_await is not permitted inside a catch
        // block and settling the booking needs it.
        failure = std::current_exception();
    }
    if (failure) {
        checkoutCardPaymentLog(QStringLiteral("❌ Checkout after a card charge failed (%1, tx %2): %3")
                .arg(data.charge.providerId, data.charge.transactionCode.value_or(QStringLiteral("-")),
                     exceptionText(failure)));
        // The booking may exist: the charge stays held, and is booked again only once the seat's
        // cart has shown that it was not.
        if (sent && outcomeUnknown(failure)) {
            co_await _settleUncertainBooking(app, _uncertainBookingOf(booking, before, prefix, failure), screen);
        } else if (shown()) {
            toast(app.messages(), CheckoutPayment::failureText(prefix, failure) + QLatin1Char('\n') + heldChargeNote,
                  ErrorColors::red);
            screen->setProcessing(false);
        }
        co_return;
    }
    // Booked: the charge is no longer open.
    if (screen && screen->_heldCardCharge) {
        screen->_heldCardCharge.reset();
        emit screen->changed();
    }
    const QString invoice = textMember(reply, "invoiceNumber");
    const QString transaction = data.charge.transactionCode.value_or(QString());
    if (sumUp)
        checkoutCardPaymentLog(QStringLiteral("SumUp checkout done: order %1, invoice %2, total %3, tx %4")
                .arg(textMember(reply, "id"), invoice, textMember(reply, "total"), transaction));
    else
        Log::line(terminalComponent, data.charge.displayName + QStringLiteral(" ok: tx=") + transaction +
                                         QStringLiteral(" invoice=") + invoice);

    const QString orderId = textMember(reply, "id");
    // Redemption needs the id of the booked order; a reply without one skips it and the rest goes
    // on.
    if (!orderId.isEmpty())
        co_await _redeemVoucherIfNeeded(app, booking, orderId, screen);
    co_await _printKitchenReceiptsForUnprintedItems(app, booking.output);
    const QString cartKey = CheckoutRules::cartKey(booking.branch, booking.seat);
    // Testing for the key first keeps a cart that was not stored from being logged as an error.
    if (app.preferences().contains(cartKey) && !app.preferences().remove(cartKey))
        Log::line(terminalComponent, QStringLiteral("Error clearing cart: could not remove ") + cartKey);

    // QR mode returns here even when the screen is hidden, so none of the outputs below is started
    // for it.
    if (booking.mode == QLatin1String("qr")) {
        if (shown()) {
            screen->setProcessing(false);
            double amount = CheckoutPayment::qrAmount(reply, booking.voucherDiscount);
            // A reply that gives no positive amount is replaced by the sum that was due: 0 with
            // 18.90 due shows 18.90.
            if (amount <= 0 && data.amountDue > 0)
                amount = data.amountDue;
            screen->go(RoutePaths::checkoutQr(booking.branch, invoice, textMember(reply, "receiptHash"), amount));
        }
        co_return;
    }
    // Voucher, slips and cart have been dealt with by now. What follows belongs to a visible
    // screen, so a hidden one gets no receipt or digital copy from here.
    if (!shown())
        co_return;
    screen->setCheckoutSuccess();
    // Started before the screen is left. The jobs hold their own copies, so leaving does not take
    // their data away.
    _startOutputsWithoutWaiting(app, reply, data, screen);
    // The two ways part here: SumUp hands over to the redirect, which is told whether this was a
    // split, while a terminal sale waits for the screen to be left.
    if (sumUp) {
        screen->_redirectAfterCheckout(booking.split);
        co_return;
    }
    // The terminal road leaves at once, a split part included.
    co_await screen->leaveAfterOrder(booking.branch);
}

void CheckoutScreenState::_startOutputsWithoutWaiting(AppServices &app, const Json &reply,
                                                      const CardBookingData &data,
                                                      QPointer<CheckoutScreenState> screen) {
    const QString mode = data.booking.mode;
    // Values are copied out of data because the jobs below can outlast the reference passed in.
    const OutputValues output = data.booking.output;
    const QString a4Component = isSumUp(data.charge) ? checkoutCardPaymentComponent : terminalComponent;
    // At most one output is started per booking, and an unknown mode starts none.
    if (mode == QLatin1String("print")) {
        app.jobs().run(checkoutCardPaymentComponent, [&app, reply, output, screen]() { return _printReceipt(app, reply, output, screen); });
    } else if (mode == QLatin1String("a4-print")) {
        app.jobs().run(checkoutCardPaymentComponent, [&app, reply, screen, a4Component]() -> QCoro::Task<> {
            // Caught inside the job: the sale is complete, and a printer fault should leave no
            // more than a log line.
            try {
                co_await _printInvoicePdf(app, reply, screen);
            } catch (...) {
                Log::line(a4Component, QStringLiteral("A4 print error (non-blocking): ") +
                                           exceptionText(std::current_exception()));
            }
        });
    } else if (mode == QLatin1String("whatsapp") || mode == QLatin1String("sms") || mode == QLatin1String("email")) {
        app.jobs().run(checkoutCardPaymentComponent,
                       [&app, reply, mode, screen]() { return _shareDigitalReceipt(app, reply, mode, screen); });
    }
}

// Gives up a charge that was taken but not booked, after asking staff. The dialog suspends this
// coroutine, so the state has to be looked at again afterwards.
QCoro::Task<> CheckoutScreenState::_confirmLeaveWithHeldCharge() {
    QPointer<CheckoutScreenState> self(this);
    const std::optional<QVariant> answer = co_await services().dialogs().open(std::make_unique<ConfirmDialogState>(
        QStringLiteral("Zahlung nicht gebucht"),
        QStringLiteral("Kartenzahlung erfolgt, aber nicht gebucht. Trotzdem verlassen?"), QStringLiteral("Bleiben"),
        QStringLiteral("Verlassen"), true));
    // While the dialog was open the charge may have been booked or a new attempt begun. In either
    // case, and when there is no answer, the screen stays. The test for a held charge also guards
    // the dereferences below.
    if (!answer || !self || !isShown() || !_heldCardCharge || _isProcessing)
        co_return;
    // What staff need to book it in the back office.
    checkoutCardPaymentLog(QStringLiteral("⚠️ Left with an unbooked card charge: provider %1, transaction %2, amount %3")
            .arg(_heldCardCharge->providerId, _heldCardCharge->transactionCode.value_or(QStringLiteral("-")),
                 QString::number(_heldCardCharge->amount, 'f', 2)));
    _heldCardCharge.reset();
    // The current time in milliseconds goes into the route, so its value differs from that of an
    // earlier visit to the same seat.
    const QString refresh = QString::number(services().clock().now().toMSecsSinceEpoch());
    go(RoutePaths::order(_branch, CheckoutRules::lastSegment(_seat), refresh));
}
