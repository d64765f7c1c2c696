// The manual and the special booking. Everything from the sending of the checkout on runs on the
// job runner with copied data, so a screen closed meanwhile loses nothing; state changes and
// toasts happen only while the screen is shown.
#include "features/checkout/checkout_booking.h"

#include "core/app_services.h"
#include "core/error/error_info.h"
#include "core/error/message_center.h"
#include "core/routing/route_paths.h"
#include "core/services/order_service.h"
#include "core/services/print_in_order.h"
#include "core/services/printer_preferences.h"
#include "core/services/unified_printer_service.h"
#include "core/utils/clock.h"
#include "core/utils/exception_text.h"
#include "core/utils/job_runner.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "features/checkout/checkout_booking_check.h"
#include "features/checkout/checkout_output.h"
#include "features/checkout/checkout_rules.h"
#include "features/checkout/checkout_toast.h"
#include "features/checkout/checkout_voucher_redemption.h"
#include "shared/cart/table_move_check.h"
#include "shared/widgets/screen_state.h"

namespace {

using CheckoutPayment::textMember;
// Used both as the name under which the booking jobs are started and as the tag of the log lines
// written here.
const QString checkoutBookingComponent = QStringLiteral("CheckoutScreen");
using CheckoutToast::successGreen;
using CheckoutToast::toast;

void checkoutBookingLog(const QString &message) { Log::line(checkoutBookingComponent, message); }

// Only a JSON boolean true counts. A reply that is no object, lacks the field or carries the text
// "true" is treated as an ordinary sale, so the lookup cannot throw on an unexpected shape.
bool isSpecialOrderReply(const Json &reply) {
    const auto it = reply.is_object() ? reply.find("isSpecialOrder") : reply.end();
    return it != reply.end() && it->is_boolean() && it->get<bool>();
}

// An absent key is passed over silently. A failed removal is only logged, because the callers get
// here after the backend has accepted the checkout and must not fail over a leftover key.
void removeCartKey(AppServices &app, const QString &key) {
    if (app.preferences().contains(key) && !app.preferences().remove(key))
        checkoutBookingLog(QStringLiteral("Could not remove ") + key);
}
} // namespace

// The screen is passed as QObject parent, so this part is destroyed with it. The services pointer
// stays null until bind() has run, and app() dereferences it unchecked, so bind() must come before
// any booking.
CheckoutBooking::CheckoutBooking(ScreenState &screen, CheckoutProgress &progress)
    : QObject(&screen), _progress(progress), _screen(screen, progress) {}

// Takes one snapshot of the checkout for the given output mode and hands it to a job. Later
// changes on the screen therefore do not reach a booking that is already running.
void CheckoutBooking::book(const QString &mode) {
    const CheckoutBookingData data = _progress.bookingData(mode);
    _progress.setProcessing(true, QStringLiteral("Rechnung wird erstellt..."));
    // From here on the booking finishes even when the screen closes.
    AppServices &app = this->app();
    // The lambda does not capture `this`. It holds copies and a QPointer that turns null when this
    // object is destroyed; only the services are held by reference, so they must outlive the job.
    app.jobs().run(checkoutBookingComponent, [&app, data, screen = _screen, self = QPointer<CheckoutBooking>(this)]() {
        return bookJob(app, data, screen, self);
    });
}

// The parameters are taken by value because a coroutine keeps them in its own frame across
// suspensions, whatever happens to the caller's objects. The work has two stages: up to the reply
// a failure means the booking may not exist, after it the booking stands and only the follow-up
// steps can fail.
QCoro::Task<> CheckoutBooking::bookJob(AppServices &app, CheckoutBookingData data, CheckoutProgressLink screen,
                                       QPointer<CheckoutBooking> self) {
    const QString cartKey = CheckoutRules::cartKey(data.branch, data.seat);
    const QString failurePrefix = QStringLiteral("Fehler beim Abschließen: ");
    // The checkout itself: a failure whose outcome is unknown is settled by a reload of the
    // seat's cart before anything else happens.
    Cart before;
    Json reply;
    // C++ does not allow co_await inside a catch handler, so the exception is kept here and dealt
    // with after the try block, where the settling can be awaited.
    std::exception_ptr failure;
    // Tells a failure before the request from one during it. It turns true only after the record
    // is written, so a failed cart read, a table move or an unwritable record counts as nothing
    // sent.
    bool sent = false;
    QDateTime sentAt;
    try {
        before = co_await cartBeforeBooking(app, data);
        // Taken after the cart read, so the time spent on that read does not count towards the age
        // of the request.
        sentAt = app.clock().now();
        writeBeforeSending(app, data, before, failurePrefix, sentAt, false);
        sent = true;
        reply = co_await app.orderService().checkout(data.request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        checkoutBookingLog(QStringLiteral("❌ Checkout failed: ") + exceptionText(failure));
        const FailedRequest failed = failedRequestOf(app, data, failurePrefix, failure, sent, sentAt);
        co_await settleOrTell(app, data, before, failed, screen, self);
        co_return;
    }
    // Reported before the voucher and the printing, so trouble in those steps cannot leave an
    // accepted checkout noted as open. The invoice is prefix and number joined without a
    // separator: "R-" and "1042" give "R-1042".
    CheckoutPendingBookings::of(app).booked(data, textMember(reply, "id"),
                                            textMember(reply, "invoicePrefix") + textMember(reply, "invoiceNumber"),
                                            isSpecialOrderReply(reply));
    // A failed redemption is said last: about money, shown whether or not the screen still is,
    // and over the success view, never under the receipt's toast.
    std::optional<CheckoutVoucherRedemption::FailureMessage> voucherFailure;
    // Everything in this block follows an accepted checkout. An exception here is told to staff
    // but never goes through settleOrTell, since the outcome of the booking is already known.
    try {
        checkoutBookingLog(QStringLiteral("Checkout done: order %1, invoice %2, total %3")
                .arg(textMember(reply, "id"), textMember(reply, "invoiceNumber"), textMember(reply, "total")));
        // The backend booked a special order instead: nothing is paid.
        if (isSpecialOrderReply(reply)) {
            checkoutBookingLog(QStringLiteral("Special order: ") + textMember(reply, "specialOrderType"));
            // Removed whether or not the screen is still shown, so a closed screen does not keep
            // the stored cart of a seat that has been booked.
            removeCartKey(app, cartKey);
            if (screen.shown()) {
                toast(app.messages(), QStringLiteral("Sonderbuchung erfolgreich abgesendet"), successGreen);
                screen.setCheckoutSuccess();
                screen.redirectAfterCheckout(false);
            }
            // Leaves before voucher, drawer, slips and receipt, none of which apply when nothing
            // was paid. No voucher failure can be pending at this point.
            co_return;
        }
        const QString orderId = textMember(reply, "id");
        // The redemption is tied to the booked order, so a reply without an id skips it and the
        // output goes on.
        if (!orderId.isEmpty()) {
            screen.setProcessing(true, QStringLiteral("Gutschein wird eingelöst..."));
            const QString invoice = textMember(reply, "invoicePrefix") + textMember(reply, "invoiceNumber");
            voucherFailure = co_await redeemVoucherIfNeeded(app, data, orderId, invoice);
        }
        // The drawer kick, the slips and the receipt are one output, handed to the printer in this
        // order; none waits for the one before it to be followed to its end.
        PrintInOrder documents{PrintOutput(app.printing())};
        // The task works on `documents` by reference. That is sound because the object lives in
        // this frame and the task is awaited before the frame can end.
        QCoro::Task<> starting = startDrawerAndSlips(app, data.isCash, data.output, screen, documents);
        co_await std::move(starting);
        // Done once the drawer and slips are under way and before any output that depends on the
        // screen, so closing the screen during the receipt does not matter for it.
        removeCartKey(app, cartKey);
        // The receipt is printed only while the screen is shown. The drawer and slips above have
        // no such condition and go out even after it was closed.
        if (data.mode == QLatin1String("print") && screen.shown()) {
            screen.setProcessing(true, QStringLiteral("Rechnung wird gedruckt..."));
            QCoro::Task<> printing = documents.start([&app, reply, values = data.output, screen](PrintOutput job) {
                return CheckoutOutput::printReceipt(app, reply, values, std::move(job), screen);
            });
            co_await std::move(printing);
        }
        // The starts above resume before their documents are complete, so this waits for the rest.
        // It comes before the QR page, the other outputs and the success view.
        QCoro::Task<> finishing = documents.finish();
        co_await std::move(finishing);
        // The QR screen takes over; no success view, no redirect.
        if (data.mode == QLatin1String("qr") && screen.shown()) {
            // The busy state is cleared before navigating, because this path leaves without
            // reaching the success view.
            screen.setProcessing(false);
            screen.navigate(RoutePaths::checkoutQr(data.branch, textMember(reply, "invoiceNumber"),
                                                   textMember(reply, "receiptHash"),
                                                   CheckoutPayment::qrAmount(reply, data.voucherDiscount)));
            // This path returns early and would miss the message at the end of the function, so a
            // failed redemption is shown here, after the navigation.
            if (voucherFailure)
                voucherFailure->show(app);
            co_return;
        }
        // "print" was handled above, and "qr" with a shown screen has already returned. What is
        // left is "a4-print" and, in the else branch, the digital modes, which get the mode passed
        // on.
        if (screen.shown() && data.mode != QLatin1String("print")) {
            if (data.mode == QLatin1String("a4-print")) {
                screen.setProcessing(true, QStringLiteral("A4 Rechnung wird vorbereitet..."));
                // A try block of its own keeps a failed A4 print from reaching the outer handler:
                // staff get an orange notice and the path still continues to the success view.
                try {
                    co_await CheckoutOutput::printInvoicePdf(app, reply, screen);
                } catch (...) {
                    const QString text = exceptionText(std::current_exception());
                    checkoutBookingLog(QStringLiteral("A4 print failed: ") + text);
                    // Asked again because the screen may have closed while the print was awaited.
                    if (screen.shown())
                        toast(app.messages(),
                              QStringLiteral("A4-Druckfehler: ") + text + QStringLiteral("\nRechnung wurde trotzdem erstellt."),
                              ErrorColors::orange, std::chrono::seconds(5));
                }
            } else {
                screen.setProcessing(true, QStringLiteral("Rechnung wird geteilt..."));
                co_await CheckoutOutput::shareDigitalReceipt(app, reply, data.mode, screen);
            }
        }
        // Remembered per branch, and also when the screen has closed. A failed write is only
        // logged, as the sale does not depend on it.
        if (data.selectedMethodId &&
            !app.preferences().setString(CheckoutRules::lastPaymentMethodKey(data.branch), *data.selectedMethodId))
            checkoutBookingLog(QStringLiteral("Could not store the last payment method"));
        if (screen.shown()) {
            screen.setCheckoutSuccess();
            screen.redirectAfterCheckout(data.split);
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        checkoutBookingLog(QStringLiteral("❌ Checkout failed: ") + exceptionText(error));
        // With the screen gone the failure is only in the log. Otherwise the buttons must be
        // released, since this path skips the success view.
        if (screen.shown()) {
            toast(app.messages(), CheckoutPayment::failureText(failurePrefix, error), ErrorColors::red);
            screen.setProcessing(false);
        }
    }
    // Reached after the success view and after the handler above alike, so a failed redemption is
    // still told when a later step threw.
    if (voucherFailure)
        voucherFailure->show(app);
}

// Unlike book(), this takes data the caller has prepared and sets no processing state itself.
void CheckoutBooking::bookSpecialOrder(CheckoutBookingData data) {
    AppServices &app = this->app();
    app.jobs().run(checkoutBookingComponent, [&app, data = std::move(data), screen = _screen,
                                              self = QPointer<CheckoutBooking>(this)]() {
        return bookSpecialOrderJob(app, data, screen, self);
    });
}

// Follows the first stage of bookJob, but has no cart to read beforehand and no voucher, drawer,
// slips or receipt afterwards.
QCoro::Task<> CheckoutBooking::bookSpecialOrderJob(AppServices &app, CheckoutBookingData data,
                                                   CheckoutProgressLink screen, QPointer<CheckoutBooking> self) {
    const QString cartKey = CheckoutRules::cartKey(data.branch, data.seat);
    // What an unknown outcome is settled with: the whole cart of the seat is booked.
    const Cart before = data.cartBefore.value_or(Cart());
    const QString failurePrefix = QStringLiteral("Fehler beim Absenden: ");
    Json reply;
    std::exception_ptr failure;
    // No suspension lies between this and the sending, so the time can be taken up front.
    const QDateTime sentAt = app.clock().now();
    bool sent = false;
    try {
        writeBeforeSending(app, data, before, failurePrefix, sentAt, true);
        sent = true;
        reply = co_await app.orderService().checkout(data.request);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        checkoutBookingLog(QStringLiteral("❌ Special booking failed: ") + exceptionText(failure));
        FailedRequest failed = failedRequestOf(app, data, failurePrefix, failure, sent, sentAt);
        // Set by hand because failedRequestOf is not told which kind of booking it describes.
        // Without it the settling would treat this as an ordinary sale.
        failed.specialBooking = true;
        co_await settleOrTell(app, data, before, failed, screen, self);
        co_return;
    }
    // Noted as a special booking without order id or invoice, whatever the reply says; its fields
    // are only logged.
    CheckoutPendingBookings::of(app).booked(data, QString(), QString(), true);
    checkoutBookingLog(QStringLiteral("Special booking: isSpecialOrder %1, type %2")
            .arg(textMember(reply, "isSpecialOrder"), textMember(reply, "specialOrderType")));
    removeCartKey(app, cartKey);
    if (screen.shown()) {
        toast(app.messages(), QStringLiteral("Sonderbuchung erfolgreich abgesendet"), successGreen);
        screen.setCheckoutSuccess();
        screen.redirectAfterCheckout(false);
    }
}

// Runs without suspending, directly before the request. Both refusals are thrown while the
// caller's `sent` is still false, so they are reported as certain failures and not settled against
// the cart.
void CheckoutBooking::writeBeforeSending(AppServices &app, const CheckoutBookingData &data, const Cart &before,
                                         const QString &prefix, const QDateTime &sentAt, bool specialBooking) {
    // A move of the seat began while this booking was on its way to here (a card sale takes its
    // time): its cart may be at the other table by now, so nothing is sent.
    if (const QString wait = TableMoveCheck::moveWaitText(app, data.branch, data.seat); !wait.isEmpty())
        throw CheckoutBookingCheck::CheckoutStepFailed(wait);
    CheckoutPendingBookings &pending = CheckoutPendingBookings::of(app);
    // Comes before the new entry is written, so an earlier booking of the same seat is dealt with
    // first.
    pending.bookingAgain(data);
    // The failure words are left empty because nothing has failed yet; the reason is filled in
    // below.
    UncertainBooking booking = uncertainBookingOf(app, data, before, prefix, {}, sentAt);
    // What a till started again before the reply came says about it.
    booking.why.reason = QStringLiteral("Die Kasse wurde beendet, bevor die Antwort des Servers da war.");
    booking.specialBooking = specialBooking;
    // The request may leave only once its entry is stored. Otherwise a till that stopped before
    // the reply would know nothing of the booking after its restart.
    if (!pending.sending(booking))
        throw CheckoutBookingCheck::CheckoutStepFailed(CheckoutPendingBookings::notWrittenText);
}

QCoro::Task<std::optional<CheckoutVoucherRedemption::FailureMessage>>
CheckoutBooking::redeemVoucherIfNeeded(AppServices &app, CheckoutBookingData data, QString orderId,
                                       QString invoiceNumber) {
    // Needs both a discount above zero and a code. With a discount of 0, or 5.00 without a code,
    // nothing is redeemed and no failure is reported.
    if (data.voucherDiscount <= 0 || !data.voucherCode)
        co_return std::nullopt;
    const VoucherRedemption redemption = CheckoutVoucherRedemption::of(data, orderId, invoiceNumber);
    // A failure is returned as a value and not thrown, so the caller carries on with drawer, slips
    // and receipt and shows the message at the end.
    std::exception_ptr failure;
    try {
        co_await CheckoutVoucherRedemption::redeem(app, redemption, redemption.amount);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return std::nullopt;
    checkoutBookingLog(QStringLiteral("❌ Voucher redemption failed: ") + exceptionText(failure));
    co_return CheckoutVoucherRedemption::failureMessage(app, redemption, redemption.amount, failure);
}

QCoro::Task<> CheckoutBooking::startDrawerAndSlips(AppServices &app, bool isCash, CheckoutOutputValues values,
                                                   CheckoutProgressLink screen, PrintInOrder &documents) {
    // The drawer job is started first and awaited up to its hand-over before the slips are
    // started, which fixes their order at the printer.
    QCoro::Task<> kicking = documents.start(
        [&app, isCash](PrintOutput job) { return openCashDrawerIfNeeded(app, isCash, std::move(job)); });
    co_await std::move(kicking);
    screen.setProcessing(true, QStringLiteral("Küchenbon wird gedruckt..."));
    // The values are copied into the lambda, so the job does not depend on this coroutine's frame,
    // which may end before the slips are finished.
    QCoro::Task<> slipping = documents.start([&app, values](PrintOutput job) {
        return CheckoutOutput::printKitchenReceiptsForUnprintedItems(app, values, std::move(job));
    });
    co_await std::move(slipping);
}

// Every exception is caught and logged here, so a drawer that does not open never stops the slips
// or the receipt.
QCoro::Task<> CheckoutBooking::openCashDrawerIfNeeded(AppServices &app, bool isCash, PrintOutput output) {
    try {
        PrinterPreferences &printer = app.printerPreferences();
        // A statement of its own: GCC 12 loses frames awaited inside && or ||.
        const bool drawerEnabled = co_await printer.cashDrawerEnabledProvider().read();
        // For a card payment, or with the drawer switched off, the job ends without touching the
        // printer.
        if (!drawerEnabled || !isCash)
            co_return;
        const int pin = co_await printer.cashDrawerPinProvider().read();
        const QString connection = co_await printer.savedPrinterConnectionTypeProvider().read();
        // The kick is sent only from a locally configured printer, so this setting is checked
        // before any connection is set up.
        if (co_await printer.useBackendPrinterSettingsProvider().read()) {
            checkoutBookingLog(QStringLiteral("Kassenlade: Backend-Drucker aktiv — Drawer-Kick nur im lokalen Modus unterstützt."));
            co_return;
        }
        // Built on this document's job, which keeps the kick in its place in the payment's output.
        UnifiedPrinterService drawer(output.job());
        if (connection == QLatin1String("network")) {
            const std::optional<QString> address = co_await printer.printerIpProvider().read();
            const int port = co_await printer.printerPortProvider().read();
            if (address && !address->isEmpty())
                drawer.initNetworkPrinter(*address, port);
        } else if (connection == QLatin1String("usb")) {
            drawer.initUsbPrinter();
        } else {
            checkoutBookingLog(QStringLiteral("Kassenlade: Verbindungstyp ") + connection + QStringLiteral(" unterstützt keinen Drawer-Kick."));
            // Any connection type other than "network" or "usb", an empty one included, ends here
            // with a log line and no kick.
            co_return;
        }
        co_await drawer.openCashDrawer(pin);
    } catch (...) {
        checkoutBookingLog(QStringLiteral("Kassenlade Fehler (non-fatal): ") + exceptionText(std::current_exception()));
    }
}
