// A booking found in the seat's cart after its reply was lost. The reply would have named the
// invoice; here the order history does: the one invoice of the seat, created since the booking
// went out, with the booking's total. Against it the applied voucher is spent, the cash drawer
// opens for cash, the slips of units never printed go out and the chosen output is made: the
// receipt as the reply would have printed it, the rest as the order history makes it. What
// cannot be done is said in the check's one message, which stays until staff close it, never
// beside a success view.
#include "features/checkout/checkout_booking.h"

#include "core/app_services.h"
#include "core/config/api_config.h"
#include "core/error/error_info.h"
#include "core/models/order.h"
#include "core/network/api_client.h"
#include "core/services/branch_order_list.h"
#include "core/providers/company_settings_provider.h"
#include "core/platform/share_sheet.h"
#include "core/services/document_printing.h"
#include "core/services/invoice_pdf_print_service.h"
#include "core/services/order_reprint.h"
#include "core/services/print_in_order.h"
#include "core/services/receipt_link.h"
#include "core/utils/clock.h"
#include "core/utils/exception_text.h"
#include "core/utils/job_runner.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "features/checkout/checkout_booking_check.h"
#include "features/checkout/checkout_check_message.h"
#include "features/checkout/checkout_late_landing.h"
#include "features/checkout/checkout_output.h"
#include "features/checkout/checkout_rules.h"
#include "features/checkout/checkout_toast.h"
#include "features/checkout/checkout_voucher_redemption.h"

#include <cmath>

namespace {

const QString checkoutFoundBookingComponent = QStringLiteral("CheckoutScreen");

void checkoutFoundBookingLog(const QString &message) { Log::line(checkoutFoundBookingComponent, message); }

// The found booking's output as a document of the payment's output, its outcome kept in `into`.
QCoro::Task<> checkoutFoundOutputInto(QCoro::Task<bool> producing, std::shared_ptr<bool> into) {
    *into = co_await std::move(producing);
}

// The receipt the lost reply would have printed: the stored invoice's number, signature and
// header, the booked lines with their VAT rates, the company's footer. Throws when the invoice
// cannot be read.
QCoro::Task<CheckoutReceipt::Job> checkoutFoundReceipt(AppServices &app, QString orderId,
                                                       CheckoutReceipt::ScreenValues booked) {
    QCoro::Task<HttpReply> reading = app.apiClient().get(OrderReprint::path(orderId));
    const HttpReply reply = co_await std::move(reading);
    QCoro::Task<std::optional<CompanySettings>> settings = app.companySettingsProvider().read();
    const std::optional<CompanySettings> company = co_await std::move(settings);
    co_return CheckoutReceipt::buildFound(reply.data, booked, company, app.clock().now(), app.apiConfig().baseUrl());
}

// The invoice of the found booking, when exactly one fits; none for no match or several.
QCoro::Task<std::optional<Order>> checkoutFoundInvoice(AppServices &app, CheckoutUncertainBooking booking) {
    QCoro::Task<OrderListRead> reading = readBranchOrderList(app.apiClient(), booking.data.branch);
    const OrderListRead read = co_await std::move(reading);
    if (!read.unreadable.isEmpty()) {
        // An invoice that cannot be read may be the one booked: no match is certain then.
        checkoutFoundBookingLog(QStringLiteral("Order history has %1 unreadable invoice(s); no invoice taken as found")
                                    .arg(read.unreadable.size()));
        co_return std::nullopt;
    }
    const QList<Order> &orders = read.orders;
    const QString seat = CheckoutRules::lastSegment(booking.data.seat);
    const qint64 cents = std::llround(booking.data.grossTotal * 100);
    CheckoutLateLanding::Request request;
    request.seat = seat;
    request.totalCents = cents;
    request.sentAt = booking.sentAt;
    QList<Order> matches;
    for (const Order &order : orders) {
        if (CheckoutLateLanding::mayBeInvoiceOf(order, request))
            matches.append(order);
    }
    checkoutFoundBookingLog(QStringLiteral("Invoices of seat %1 since %2 with total %3: %4")
                                .arg(seat, booking.sentAt.toString(Qt::ISODate), QString::number(cents))
                                .arg(matches.size()));
    co_return matches.size() == 1 ? std::optional(matches.first()) : std::nullopt;
}

} // namespace

QCoro::Task<> CheckoutBooking::finishFoundBooking(AppServices &app, UncertainBooking booking,
                                                  CheckoutProgressLink screen, QPointer<CheckoutBooking> self) {
    const CheckoutBookingData &data = booking.data;
    auto shown = [&screen, &self] { return screen.shown() && self; };
    if (self) {
        self->_uncertainBooking.reset();
        if (self->_heldCardCharge) {
            self->_heldCardCharge.reset(); // booked: no longer open
            emit self->changed();
        }
    }
    const QString cartKey = CheckoutRules::cartKey(data.branch, data.seat);
    if (app.preferences().contains(cartKey) && !app.preferences().remove(cartKey))
        checkoutFoundBookingLog(QStringLiteral("Could not remove ") + cartKey);
    if (booking.specialBooking) {
        CheckoutCheckMessage::tell(app.messages(), data, CheckoutBookingCheck::specialBookingFoundText,
                                   CheckoutToast::successGreen, QStringLiteral("check_circle"));
        if (shown()) {
            screen.setCheckoutSuccess();
            screen.redirectAfterCheckout(false);
        }
        co_return;
    }

    QStringList problems;
    std::optional<Order> order;
    screen.setProcessing(true, QStringLiteral("Rechnung wird gesucht..."));
    try {
        order = co_await checkoutFoundInvoice(app, booking);
    } catch (...) {
        checkoutFoundBookingLog(QStringLiteral("Order history not read: ") + exceptionText(std::current_exception()));
    }
    if (order)
        CheckoutPendingBookings::of(app).ownInvoice(data.branch, data.seat, order->id, order->fullInvoiceNumber());
    else
        problems.append(CheckoutBookingCheck::invoiceNotFoundText);

    // "Erneut einlösen" of a redemption that failed, as the message's action.
    std::optional<SnackBarAction> redeemAgain;
    if (booking.voucherApplied()) {
        if (!order) {
            problems.append(CheckoutBookingCheck::voucherNotRedeemedText(*data.voucherCode, data.voucherDiscount));
        } else {
            screen.setProcessing(true, QStringLiteral("Gutschein wird eingelöst..."));
            QCoro::Task<std::optional<CheckoutVoucherRedemption::FailureMessage>> redeeming =
                redeemVoucherIfNeeded(app, data, order->id, order->fullInvoiceNumber());
            const std::optional<CheckoutVoucherRedemption::FailureMessage> message = co_await std::move(redeeming);
            if (message) {
                problems.append(message->text);
                redeemAgain = message->redeemAgain;
            }
        }
    }

    // The drawer as the reply would have opened it: staff give change from it.
    // The drawer kick, the slips and the receipt are one output, handed to the printer in this
    // order; none waits for the one before it to be followed to its end.
    PrintInOrder documents{PrintOutput(app.printing())};
    QCoro::Task<> starting = startDrawerAndSlips(app, data.isCash, data.output, screen, documents);
    co_await std::move(starting);

    const auto produced = std::make_shared<bool>(false);
    if (order) {
        screen.setProcessing(true, QStringLiteral("Beleg wird ausgegeben..."));
        QCoro::Task<> producing = documents.start(
            [&app, found = *order, mode = data.mode, booked = data.output.receipt, produced](PrintOutput job) {
                return checkoutFoundOutputInto(produceFoundOutput(app, found, mode, booked, std::move(job)), produced);
            });
        co_await std::move(producing);
    }
    QCoro::Task<> finishing = documents.finish();
    co_await std::move(finishing);
    if (!*produced)
        problems.append(CheckoutBookingCheck::outputMissingText);
    if (data.selectedMethodId &&
        !app.preferences().setString(CheckoutRules::lastPaymentMethodKey(data.branch), *data.selectedMethodId))
        checkoutFoundBookingLog(QStringLiteral("Could not store the last payment method"));

    const QString headline = CheckoutBookingCheck::foundBookedText(order ? order->fullInvoiceNumber() : QString());
    checkoutFoundBookingLog(QStringLiteral("Booking of %1 finished after its reply was lost: %2")
                                .arg(data.seat, problems.isEmpty() ? QStringLiteral("complete")
                                                                   : QStringLiteral("%1 steps left to staff").arg(problems.size())));
    // Shown whether or not the screen still is, in the place of the wait, until staff close it.
    if (problems.isEmpty()) {
        CheckoutCheckMessage::tell(app.messages(), data, headline, CheckoutToast::successGreen,
                                   QStringLiteral("check_circle"));
        if (shown()) {
            screen.setCheckoutSuccess();
            screen.redirectAfterCheckout(data.split);
        }
        co_return;
    }
    // About money and paper: red. A failed redemption's "Erneut einlösen" takes the place of "OK".
    const QString text = headline + QLatin1Char('\n') + problems.join(QLatin1Char('\n'));
    if (redeemAgain)
        CheckoutCheckMessage::tell(app.messages(), data, text, ErrorColors::red, QStringLiteral("warning_amber"),
                                   *redeemAgain);
    else
        CheckoutCheckMessage::tell(app.messages(), data, text, ErrorColors::red, QStringLiteral("warning_amber"));
    if (shown())
        screen.redirectAfterCheckout(data.split);
}

namespace {

// "Bon drucken" of a booking found after a restart: the receipt its lost reply would have printed,
// built as for a booking found in the run (`CheckoutReceipt::buildFound`: the stored invoice, the
// booked lines with their VAT rates and what the screen knew, all kept in the record). Printed, a
// toast; not printed on the device's spooler or perhaps printed, the receipt's message that stays.
QCoro::Task<> checkoutFoundReprint(AppServices &app, Order order, CheckoutReceipt::ScreenValues booked) {
    try {
        QCoro::Task<CheckoutReceipt::Job> building = checkoutFoundReceipt(app, order.id, booked);
        const CheckoutReceipt::Job job = co_await std::move(building);
        QCoro::Task<CheckoutOutput::ReceiptPrinted> printing =
            CheckoutOutput::printReceiptJob(app, job, PrintOutput(app.printing()));
        const CheckoutOutput::ReceiptPrinted outcome = co_await std::move(printing);
        // The tap used up the message that offered it: the receipt's own message offers it again.
        if (outcome.told)
            co_return;
        const ReceiptResult &result = outcome.result;
        const bool printed = result.printed.value_or(false);
        checkoutFoundBookingLog(QStringLiteral("Reprint of %1 after a restart: %2")
                                    .arg(job.receipt.invoiceNumber,
                                         printed ? QStringLiteral("printed") : QStringLiteral("not printed")));
        CheckoutToast::toast(app.messages(), receiptResultText(result, ReceiptWording::marked),
                             printed ? CheckoutToast::successGreen : ErrorColors::red);
    } catch (...) {
        const QString text = CheckoutBookingCheck::reason(std::current_exception());
        checkoutFoundBookingLog(QStringLiteral("Reprint of %1 failed: %2").arg(order.invoiceNumber, text));
        CheckoutToast::toast(app.messages(), QStringLiteral("Fehler beim Drucken: ") + text, ErrorColors::red);
    }
}

} // namespace

QCoro::Task<> CheckoutBooking::finishRestartedBooking(AppServices &app, UncertainBooking booking) {
    const CheckoutBookingData &data = booking.data;
    const QString cartKey = CheckoutRules::cartKey(data.branch, data.seat);
    if (app.preferences().contains(cartKey) && !app.preferences().remove(cartKey))
        checkoutFoundBookingLog(QStringLiteral("Could not remove ") + cartKey);
    if (booking.specialBooking) {
        CheckoutCheckMessage::tell(app.messages(), data, CheckoutBookingCheck::specialBookingFoundText,
                                   CheckoutToast::successGreen, QStringLiteral("check_circle"));
        co_return;
    }
    std::optional<Order> order;
    try {
        order = co_await checkoutFoundInvoice(app, booking);
    } catch (...) {
        checkoutFoundBookingLog(QStringLiteral("Order history not read: ") + exceptionText(std::current_exception()));
    }
    QStringList lines{CheckoutBookingCheck::foundBookedText(order ? order->fullInvoiceNumber() : QString()),
                      booking.afterServerChange ? CheckoutBookingCheck::foundAfterServerChangeText
                                                : CheckoutBookingCheck::foundAfterRestartText};
    bool problem = false;
    if (order) {
        CheckoutPendingBookings::of(app).ownInvoice(data.branch, data.seat, order->id, order->fullInvoiceNumber());
    } else {
        lines.append(CheckoutBookingCheck::invoiceNotFoundText);
        problem = true;
    }
    // The voucher is spent once, on the invoice found; a failure is its own message, after this one.
    std::optional<CheckoutVoucherRedemption::FailureMessage> voucherFailure;
    if (booking.voucherApplied()) {
        if (!order) {
            lines.append(CheckoutBookingCheck::voucherNotRedeemedText(*data.voucherCode, data.voucherDiscount));
        } else {
            QCoro::Task<std::optional<CheckoutVoucherRedemption::FailureMessage>> redeeming =
                redeemVoucherIfNeeded(app, data, order->id, order->fullInvoiceNumber());
            voucherFailure = co_await std::move(redeeming);
        }
    }
    checkoutFoundBookingLog(QStringLiteral("Booking of %1 from before the restart found: %2")
                                .arg(data.seat, order ? order->fullInvoiceNumber() : QStringLiteral("no single invoice")));
    const QString text = lines.join(QLatin1Char('\n'));
    const QColor colour = problem ? ErrorColors::red : CheckoutToast::successGreen;
    const QString icon = problem ? QStringLiteral("warning_amber") : QStringLiteral("check_circle");
    if (order) {
        // Printed only when staff ask: the guest may be gone, the receipt printed before the crash.
        AppServices *services = &app;
        const Order found = *order;
        const CheckoutReceipt::ScreenValues booked = data.output.receipt;
        CheckoutCheckMessage::tell(app.messages(), data, text, colour, icon,
                                   SnackBarAction{CheckoutBookingCheck::printFoundLabel, [services, found, booked] {
                                                      services->jobs().run(checkoutFoundBookingComponent,
                                                                           [services, found, booked] {
                                                          return checkoutFoundReprint(*services, found, booked);
                                                      });
                                                  }});
    } else {
        CheckoutCheckMessage::tell(app.messages(), data, text, colour, icon);
    }
    if (voucherFailure)
        voucherFailure->show(app);
}

QCoro::Task<bool> CheckoutBooking::produceFoundOutput(AppServices &app, Order order, QString mode,
                                                      CheckoutReceipt::ScreenValues booked, PrintOutput output) {
    try {
        if (mode == QLatin1String("print")) {
            QCoro::Task<CheckoutReceipt::Job> building = checkoutFoundReceipt(app, order.id, booked);
            const CheckoutReceipt::Job job = co_await std::move(building);
            QCoro::Task<CheckoutOutput::ReceiptPrinted> printing = CheckoutOutput::printReceiptJob(app, job, output.job());
            const CheckoutOutput::ReceiptPrinted outcome = co_await std::move(printing);
            // Told in the receipt's own message: no step is left to staff beyond it.
            co_return outcome.told || outcome.result.printed.value_or(false);
        }
        if (mode == QLatin1String("a4-print")) {
            InvoicePdfPrintService service(app.apiClient(), app.pdfPrintDialog());
            QCoro::Task<> printing = service.printInvoice(order.invoiceNumber);
            co_await std::move(printing);
            co_return true;
        }
        // The QR code and the send choices: the digital receipt link, as the order history shares it.
        const QString &key = app.settings().receiptSigningKey;
        if (key.isEmpty())
            co_return false;
        const QString link = ReceiptLink::buildReceiptUrl(app.apiConfig().baseUrl(), order.invoiceNumber,
                                                          ReceiptLink::signature(order.invoiceNumber, key));
        const QString number = order.fullInvoiceNumber();
        QCoro::Task<> sharing = app.shareSheet().share(ReceiptLink::message(number, link), ReceiptLink::subject(number));
        co_await std::move(sharing);
        co_return true;
    } catch (...) {
        checkoutFoundBookingLog(QStringLiteral("Output of invoice %1 failed: %2")
                                    .arg(order.invoiceNumber, exceptionText(std::current_exception())));
        co_return false;
    }
}
