// The checkout's card paths: a sale on a card terminal or on SumUp, then the booking. Once the
// card has been charged the result is held on the booking until it is booked, so a failed
// booking can be repeated without charging the card a second time. The sale and everything after
// it run on the job runner with copied data; the screen is touched only while it is shown.
#include "features/checkout/checkout_booking.h"

#include "core/app_services.h"
#include "core/error/error_info.h"
#include "core/error/message_center.h"
#include "core/network/request_outcome.h"
#include "core/routing/route_paths.h"
#include "core/services/order_service.h"
#include "core/services/payment/payment_provider_registry.h"
#include "core/services/payment/sumup/sumup_service.h"
#include "core/utils/clock.h"
#include "core/utils/exception_text.h"
#include "core/utils/job_runner.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "features/checkout/checkout_booking_check.h"
#include "features/checkout/checkout_payment_rules.h"
#include "features/checkout/checkout_output.h"
#include "core/services/print_in_order.h"
#include "features/checkout/checkout_rules.h"
#include "features/checkout/checkout_toast.h"

namespace {

const QString checkoutCardBookingComponent = QStringLiteral("CheckoutScreen");
// The terminal path's own console lines.
const QString terminalComponent = QStringLiteral("Checkout");
// processSumUpPayment writes this id into the charge and isSumUp compares against it, so both have
// to use the same constant. A charge with any other id is booked by the terminal rules.
const QString sumUpId = QStringLiteral("sumup");

void checkoutCardBookingLog(const QString &message) { Log::line(checkoutCardBookingComponent, message); }

// Attached to a booking that failed after the charge. It tells staff that the card has already
// been debited and that tapping again repeats the booking alone.
const QString heldChargeNote =
    QStringLiteral("Die Karte wurde bereits belastet – erneut tippen wiederholt nur die Buchung.");

// More than the wording hangs on this comparison: it decides whether the charge's tip goes into
// the request, under which name the result is logged and how the screen is left.
bool isSumUp(const CheckoutBooking::HeldCardCharge &charge) { return charge.providerId == sumUpId; }

QString orderIdNow(AppServices &app) {
    // The id is the clock in milliseconds: 1700000000000 gives "order-1700000000000". Its
    // uniqueness rests on two sales not starting within the same millisecond.
    return QStringLiteral("order-") + QString::number(app.clock().now().toMSecsSinceEpoch());
}

// "Bestellung " and the seat's name as the map has it, else its key.
QString saleTitle(const CheckoutBookingData &data) {
    return QStringLiteral("Bestellung ") + data.output.seatName.value_or(data.seat);
}
} // namespace

// Lines and title come from the copied booking data, the sum from amountDue. The lines carry
// quantities alone, so the total cannot be worked out from them.
PaymentRequest CheckoutBooking::terminalSaleRequest(AppServices &app, const QString &providerId,
                                                    const CheckoutBookingData &data, double amountDue) {
    QList<PaymentLineItem> lines;
    // Without a cart the list stays empty, and the request still goes out with the full amount.
    if (data.cartBefore) {
        for (const CartItem &item : data.cartBefore->items)
            lines.append(PaymentLineItem{item.quantity});
    }
    // The last argument depends on the end of the provider id: "abc-tap-to-pay" gives true, "abc"
    // gives false.
    return PaymentRequest(amountDue, QStringLiteral("EUR"), orderIdNow(app), saleTitle(data), lines,
                          providerId.endsWith(QLatin1String("-tap-to-pay")));
}

// Joins a fresh snapshot of the screen with a charge. For a new sale the charge still lacks its
// transaction code and tip, which the sale adds later; for a rebooking it brings them along, and
// they replace what the snapshot holds.
CheckoutBooking::CardBookingData CheckoutBooking::cardBookingData(const QString &mode, HeldCardCharge charge) const {
    CardBookingData data;
    data.booking = _progress.bookingData(mode);
    data.booking.request.paymentSplits.reset(); // card paths never run in split mode
    // The charge books with the method it was taken for (a charge kept from before a restart
    // included), whatever the screen shows.
    if (charge.methodId) {
        data.booking.request.paymentMethodId = *charge.methodId;
        data.booking.selectedMethodId = charge.methodId;
    } else {
        // A new sale has no method yet, so the one selected now is stored in the charge. When the
        // held charge is booked again it takes the branch above and keeps this method, even if
        // another one has been selected since.
        charge.methodId = data.booking.selectedMethodId;
    }
    data.booking.request.transactionCode = charge.transactionCode;
    // For SumUp the tip from bookingData stays in the request. For a terminal the charge's tip
    // replaces it; in a new sale that tip is not set until runTerminalSale copies it from the
    // result.
    if (!isSumUp(charge))
        data.booking.request.tipAmount = charge.tipAmount;
    // Has to come after the reads above, because the move empties the local charge.
    data.charge = std::move(charge);
    data.amountDue = _progress.amountDue();
    return data;
}

void CheckoutBooking::holdCardCharge(HeldCardCharge charge) {
    // Replaces any charge held before. The signal follows the assignment so that listeners already
    // read the new charge.
    _heldCardCharge = std::move(charge);
    emit changed();
}

// The result says whether the payment was dealt with here, not whether it succeeded. False is
// returned for an unknown or unsupported provider, before any sale, and stands for booking by
// hand. True also covers a vanished screen, a missing configuration and a sale that has merely
// been started. The strings are taken by value because they are read again after the coroutine has
// been suspended.
QCoro::Task<bool> CheckoutBooking::processTerminalPayment(QString providerId, QString mode) {
    QPointer<CheckoutBooking> self(this);
    AppServices &app = this->app();
    // A QPointer turns null when its object is destroyed, which is what the checks after the
    // suspensions below rely on.
    QPointer<PaymentTerminalProvider> provider(app.paymentProviderRegistry().get(providerId));
    if (!provider) {
        checkoutCardBookingLog(QStringLiteral("Unknown terminal provider ") + providerId + QStringLiteral(": booked by hand"));
        co_return false;
    }
    if (!co_await provider->isSupported()) {
        checkoutCardBookingLog(QStringLiteral("Terminal provider ") + providerId +
            QStringLiteral(" is not supported on this platform: booked by hand"));
        co_return false;
    }
    // Nothing has been charged, yet the answer is true: false stands for booking by hand, which
    // must not follow merely because the screen or the provider went away.
    if (!self || !provider)
        co_return true;
    const bool configured = co_await provider->isConfigured();
    // self has to be tested first. _screen is a member of this object, which may be gone after the
    // suspension, and the short circuit then keeps it from being read.
    if (!self || !_screen.shown() || !provider)
        co_return true;
    const QString name = provider->displayName();
    if (!configured) {
        CheckoutToast::toast(app.messages(),
                             name + QStringLiteral(" ist nicht konfiguriert. Bitte im Backoffice einrichten."),
                             ErrorColors::orange);
        _progress.setProcessing(false);
        co_return true;
    }
    _progress.setProcessing(true, name + QStringLiteral(" Zahlung wird gestartet..."));
    // No co_await stands between here and the start of the job, so the sale request and the
    // booking data are taken from the screen in one go, without other events running in between.
    const CheckoutBookingData now = _progress.bookingData(mode);
    const PaymentRequest request = terminalSaleRequest(app, providerId, now, _progress.amountDue());
    HeldCardCharge charge;
    charge.providerId = providerId;
    charge.displayName = name;
    // The sum asked of the terminal. A tip reported by the sale is kept apart in tipAmount and not
    // added here.
    charge.amount = request.amount();
    const CardBookingData data = cardBookingData(mode, charge);
    // The sale and what follows it end even when the screen goes meanwhile.
    app.jobs().run(checkoutCardBookingComponent, [&app, provider, request, data, screen = _screen, self]() {
        // runTerminalSale takes everything but app by value, so its coroutine frame owns the
        // copies and no longer needs the lambda's captures. app is a reference and has to outlive
        // the job.
        return runTerminalSale(app, provider, request, data, screen, self);
    });
    // The job has been started, no more than that; success or failure is reported from within
    // runTerminalSale.
    co_return true;
}

// Runs without a this pointer, so it can go on after the booking object is destroyed. Whatever it
// needs from the screen has to be in data, and self is tested before each use.
QCoro::Task<> CheckoutBooking::runTerminalSale(AppServices &app, QPointer<PaymentTerminalProvider> provider,
                                               PaymentRequest request, CardBookingData data,
                                               CheckoutProgressLink screen, QPointer<CheckoutBooking> self) {
    // Preset as a failure so that a provider destroyed before the job got its turn takes the same
    // path as a declined sale.
    PaymentTerminalResult result =
        PaymentTerminalResult::failed(data.charge.displayName + QStringLiteral(" Zahlung fehlgeschlagen"));
    if (provider)
        result = co_await provider->startSale(request);
    if (!result.isSuccess()) {
        if (screen.shown()) {
            const QString text =
                result.message.value_or(data.charge.displayName + QStringLiteral(" Zahlung fehlgeschlagen"));
            // A cancelled sale is shown in orange, any other failure in red. If the provider gives
            // no message, the general text with its name is used.
            CheckoutToast::toast(app.messages(), text,
                                 result.status == PaymentTerminalStatus::cancelled ? ErrorColors::orange
                                                                                   : ErrorColors::red);
            screen.setProcessing(false);
        }
        co_return;
    }
    // The charge and the request were both filled before the sale, so each needs the result.
    // bookCardCharge sends the request as it stands and does not copy these values over from the
    // charge.
    data.charge.transactionCode = result.transactionCode;
    data.charge.tipAmount = result.tipAmount;
    data.booking.request.transactionCode = result.transactionCode;
    data.booking.request.tipAmount = result.tipAmount;
    // Held before the booking is tried, so that a failure in bookCardCharge finds the charge in
    // place and rebookHeldCardCharge can use it. Without the object, the copy in data still
    // carries it.
    if (self)
        self->holdCardCharge(data.charge);
    co_await bookCardCharge(app, std::move(data), screen, self);
}

QCoro::Task<> CheckoutBooking::processSumUpPayment(QString mode) {
    QPointer<CheckoutBooking> self(this);
    AppServices &app = this->app();
    MessageCenter &messages = app.messages();
    // Covers the availability check and the preparations. The sale itself runs in its own job,
    // started at the end of this block.
    try {
        const double amountDue = _progress.amountDue();
        const bool available = co_await app.sumUpService().isAvailable();
        if (!self || !_screen.shown())
            co_return;
        if (!available) {
            CheckoutToast::toast(messages,
                                 QStringLiteral("SumUp ist nicht verfügbar. Bitte überprüfen Sie die Einstellungen."),
                                 ErrorColors::orange);
            _progress.setProcessing(false);
            co_return;
        }
        const QString orderId = orderIdNow(app);
        HeldCardCharge charge;
        charge.providerId = sumUpId;
        charge.displayName = QStringLiteral("SumUp");
        charge.amount = amountDue;
        const CardBookingData data = cardBookingData(mode, charge);
        const QString title = saleTitle(data.booking);
        app.jobs().run(checkoutCardBookingComponent, [&app, orderId, title, data, screen = _screen, self]() {
            return runSumUpSale(app, orderId, title, data, screen, self);
        });
    } catch (...) {
        // Kept as a pointer because two texts are made from it: the full exception text for the
        // log and the shorter reason for the toast.
        const std::exception_ptr error = std::current_exception();
        checkoutCardBookingLog(QStringLiteral("❌ SumUp payment failed: ") + exceptionText(error));
        if (self && _screen.shown()) {
            CheckoutToast::toast(messages,
                                 QStringLiteral("Fehler bei der SumUp Zahlung: ") + CheckoutBookingCheck::reason(error),
                                 ErrorColors::red);
            _progress.setProcessing(false);
        }
    }
}

QCoro::Task<> CheckoutBooking::runSumUpSale(AppServices &app, QString orderId, QString title, CardBookingData data,
                                            CheckoutProgressLink screen, QPointer<CheckoutBooking> self) {
    // The sum charged is the one copied into data when the job was started, so later changes on
    // the screen do not alter it.
    const SumUpPaymentResult result = co_await app.sumUpService().processPayment(orderId, title, data.amountDue);
    if (!result.success) {
        if (screen.shown()) {
            CheckoutToast::toast(app.messages(), result.message.value_or(QStringLiteral("SumUp Zahlung fehlgeschlagen")),
                                 ErrorColors::red);
            screen.setProcessing(false);
        }
        co_return;
    }
    // Unlike the terminal sale, no tip is taken from the result; the request keeps the one that
    // bookingData put there.
    data.charge.transactionCode = result.transactionCode;
    data.booking.request.transactionCode = result.transactionCode;
    if (self)
        self->holdCardCharge(data.charge);
    co_await bookCardCharge(app, std::move(data), screen, self);
}

// Needs a held charge: the optional is dereferenced without a test. No provider is called on this
// path. The booking is built anew from the screen, while method and transaction code come from the
// charge.
void CheckoutBooking::rebookHeldCardCharge(const QString &mode) {
    _progress.setProcessing(true, QStringLiteral("Rechnung wird erstellt..."));
    // Passes a copy, so the member stays held until bookCardCharge has seen the booking succeed.
    const CardBookingData data = cardBookingData(mode, *_heldCardCharge);
    AppServices &app = this->app();
    app.jobs().run(checkoutCardBookingComponent,
                   [&app, data, screen = _screen, self = QPointer<CheckoutBooking>(this)]() {
                       return bookCardCharge(app, data, screen, self);
                   });
}

// Both sales and the rebooking end here, with the card already charged. From this point a failure
// may cost the booking but must not lose the charge.
QCoro::Task<> CheckoutBooking::bookCardCharge(AppServices &app, CardBookingData data, CheckoutProgressLink screen,
                                              QPointer<CheckoutBooking> self) {
    using CheckoutPayment::textMember;
    const bool sumUp = isSumUp(data.charge);
    // The charge travels with the booking into the record: a till started again books it
    // without charging the card again.
    data.booking.cardCharge = data.charge;
    // Refers into data, which is a by-value parameter and lives in the coroutine frame, so the
    // reference stays valid across every co_await below.
    const CheckoutBookingData &booking = data.booking;
    const QString prefix =
        sumUp ? QStringLiteral("Fehler bei der SumUp Zahlung: ") : QStringLiteral("Fehler beim Abschließen: ");
    Json reply;
    Cart before;
    std::exception_ptr failure;
    // Separates failures before the request from those after it. If reading the cart or writing
    // the record throws, sent is still false and no booking can have been made.
    bool sent = false;
    QDateTime sentAt;
    try {
        screen.setProcessing(true, QStringLiteral("Rechnung wird erstellt..."));
        before = co_await cartBeforeBooking(app, booking);
        sentAt = app.clock().now();
        // Written before the request goes out, so that a till stopping in between has booking and
        // charge on record. The same sentAt is later handed to failedRequestOf, so both name one
        // moment.
        writeBeforeSending(app, booking, before, prefix, sentAt, false);
        sent = true;
        reply = co_await app.orderService().checkout(booking.request);
    } catch (...) {
        // C++ allows no co_await inside a catch block, so the exception is stored and dealt with
        // below, where settleOrTell can be awaited.
        failure = std::current_exception();
    }
    if (failure) {
        checkoutCardBookingLog(QStringLiteral("❌ Checkout after a card charge failed (%1, tx %2): %3")
                .arg(data.charge.providerId, data.charge.transactionCode.value_or(QStringLiteral("-")),
                     exceptionText(failure)));
        // The booking may exist: the charge stays held, and is booked again only once the seat's
        // cart has shown that it was not.
        FailedRequest failed = failedRequestOf(app, booking, prefix, failure, sent, sentAt);
        failed.note = heldChargeNote;
        co_await settleOrTell(app, booking, before, failed, screen, self);
        co_return;
    }
    // Booked: the charge is no longer open.
    CheckoutPendingBookings::of(app).booked(booking, textMember(reply, "id"),
                                            textMember(reply, "invoicePrefix") + textMember(reply, "invoiceNumber"));
    if (self && self->_heldCardCharge) {
        self->_heldCardCharge.reset();
        emit self->changed();
    }
    const QString invoice = textMember(reply, "invoiceNumber");
    const QString transaction = data.charge.transactionCode.value_or(QString());
    if (sumUp)
        checkoutCardBookingLog(QStringLiteral("SumUp checkout done: order %1, invoice %2, total %3, tx %4")
                .arg(textMember(reply, "id"), invoice, textMember(reply, "total"), transaction));
    else
        Log::line(terminalComponent, data.charge.displayName + QStringLiteral(" ok: tx=") + transaction +
                                         QStringLiteral(" invoice=") + invoice);

    const QString orderId = textMember(reply, "id");
    // A failed redemption is said last, whether or not the screen still is (see bookJob).
    std::optional<CheckoutVoucherRedemption::FailureMessage> voucherFailure;
    // A reply without an id leaves nothing to redeem the voucher against, so that step is skipped
    // and no failure is recorded.
    if (!orderId.isEmpty()) {
        const QString invoiceNumber = textMember(reply, "invoicePrefix") + invoice;
        voucherFailure = co_await redeemVoucherIfNeeded(app, booking, orderId, invoiceNumber);
    }
    // Captures locals of this coroutine by reference, so it must not be handed to a job. Both ways
    // out call it after their navigation has been requested.
    auto sayVoucherFailure = [&app, &voucherFailure] {
        if (voucherFailure)
            voucherFailure->show(app);
    };
    // The slips and the receipt are one output, handed to the printer in this order; the receipt
    // does not wait for the slips to be followed to their end.
    const PrintOutput output(app.printing());
    PrintInOrder documents(output);
    // The kitchen slips are started first, which puts them ahead of the receipt that
    // startOutputsWithoutWaiting adds to the same documents.
    QCoro::Task<> slipping = documents.start([&app, values = booking.output](PrintOutput job) {
        return CheckoutOutput::printKitchenReceiptsForUnprintedItems(app, values, std::move(job));
    });
    co_await std::move(slipping);
    const QString cartKey = CheckoutRules::cartKey(booking.branch, booking.seat);
    // The stored cart goes once the order is booked. A failed removal is logged and does not stop
    // the checkout; a key that is not there is no error.
    if (app.preferences().contains(cartKey) && !app.preferences().remove(cartKey))
        Log::line(terminalComponent, QStringLiteral("Error clearing cart: could not remove ") + cartKey);

    // In QR mode, or with the screen gone, no receipt is printed or shared. The slips are still
    // followed to their end before the coroutine returns.
    if (booking.mode == QLatin1String("qr") || !screen.shown()) {
        QCoro::Task<> finishing = documents.finish();
        co_await std::move(finishing);
        // Tested again because the screen may have gone while finish() was awaited.
        if (booking.mode == QLatin1String("qr") && screen.shown()) {
            screen.setProcessing(false);
            double amount = CheckoutPayment::qrAmount(reply, booking.voucherDiscount);
            // Falls back to the amount due when the reply yields nothing usable: 0 with 24.50 due
            // gives 24.50. With both at 0 the amount stays 0.
            if (amount <= 0 && data.amountDue > 0)
                amount = data.amountDue;
            screen.navigate(RoutePaths::checkoutQr(booking.branch, invoice, textMember(reply, "receiptHash"), amount));
        }
        sayVoucherFailure();
        co_return;
    }
    screen.setCheckoutSuccess();
    // Has to run before the screen is left. documents is passed by reference and stays alive in
    // this frame until finish() below has ended.
    startOutputsWithoutWaiting(app, reply, data, screen, documents);
    sayVoucherFailure();
    if (sumUp) {
        screen.redirectAfterCheckout(booking.split);
    } else {
        // The terminal path leaves at once, a split part included.
        co_await screen.leaveAtOnce(booking.branch);
    }
    // The slips and the receipt print on after the way out.
    QCoro::Task<> finishing = documents.finish();
    co_await std::move(finishing);
}

void CheckoutBooking::startOutputsWithoutWaiting(AppServices &app, const Json &reply, const CardBookingData &data,
                                                 const CheckoutProgressLink &screen, PrintInOrder &documents) {
    // Copied because the lambdas below may run after the caller's reference to data has ended.
    const QString mode = data.booking.mode;
    const CheckoutOutputValues output = data.booking.output;
    const QString a4Component = isSumUp(data.charge) ? checkoutCardBookingComponent : terminalComponent;
    // A mode that matches none of these branches starts nothing. "qr" does not get here, as
    // bookCardCharge returns before the call.
    if (mode == QLatin1String("print")) {
        // Not waited for: it goes once the slips are past their hand-over, and `documents` sees it
        // to its end.
        QCoro::Task<> printing = documents.start([&app, reply, output, screen](PrintOutput job) {
            return CheckoutOutput::printReceipt(app, reply, output, std::move(job), screen);
        });
    } else if (mode == QLatin1String("a4-print")) {
        // The PDF goes through a job of its own, outside documents, so it has no fixed place in
        // the order of slips and receipt.
        app.jobs().run(checkoutCardBookingComponent, [&app, reply, screen, a4Component]() -> QCoro::Task<> {
            // The order is already booked, so a print error ends in the log and does not reach the
            // job runner.
            try {
                co_await CheckoutOutput::printInvoicePdf(app, reply, screen);
            } catch (...) {
                Log::line(a4Component, QStringLiteral("A4 print error (non-blocking): ") +
                                           exceptionText(std::current_exception()));
            }
        });
    } else if (mode == QLatin1String("whatsapp") || mode == QLatin1String("sms") || mode == QLatin1String("email")) {
        app.jobs().run(checkoutCardBookingComponent, [&app, reply, mode, screen]() {
            return CheckoutOutput::shareDigitalReceipt(app, reply, mode, screen);
        });
    }
}
