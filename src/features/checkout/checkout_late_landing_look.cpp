// A seat's booking found not made and then made again: the first request may still be booked
// late, and then the same units are invoiced twice. Nothing the till sends can stop that (the
// request carries no key), so it looks once in the order history, `lateLandingLook` after the
// first request went out, for an invoice of it that the till did not get itself, and tells staff
// of it beside the one made again.
#include "features/checkout/checkout_pending_bookings.h"

#include "core/app_services.h"
#include "core/error/error_info.h"
#include "core/models/order.h"
#include "core/network/api_client.h"
#include "core/services/branch_order_list.h"
#include "core/services/order_service.h"
#include "core/utils/clock.h"
#include "core/utils/exception_text.h"
#include "core/utils/job_runner.h"
#include "core/utils/log.h"
#include "core/utils/recheck_timers.h"
#include "features/checkout/checkout_check_message.h"
#include "features/checkout/checkout_late_landing.h"
#include "features/checkout/checkout_toast.h"

#include <cmath>

namespace {

const QString checkoutLateLandingComponent = QStringLiteral("CheckoutScreen");

void checkoutLateLandingLog(const QString &message) { Log::line(checkoutLateLandingComponent, message); }

} // namespace

void CheckoutPendingBookings::bookingAgain(const CheckoutBookingData &data) {
    const QString key = keyOf(data.branch, data.seat);
    const auto notMade = _notMade.constFind(key);
    if (notMade == _notMade.cend())
        return;
    const QDateTime now = _app.clock().now();
    auto watch = _lateLandingWatches.find(key);
    // A watch already running keeps its first request: the earliest one that may land.
    if (watch == _lateLandingWatches.end()) {
        const QDateTime lookAt = notMade->sentAt.addSecs(lateLandingLook.count());
        if (lookAt <= now)
            return; // past the look: a late landing is not looked for
        watch = _lateLandingWatches.insert(key, LateLandingWatch{*notMade, {}, now});
        scheduleLook(key, lookAt);
        checkoutLateLandingLog(
            QStringLiteral("Seat %1 is booked again after its booking was found not made").arg(data.seat));
    }
    watch->lastSentAt = now;
}

void CheckoutPendingBookings::booked(const CheckoutBookingData &data, const QString &invoiceId,
                                     const QString &invoiceNumber, bool specialBooking) {
    const QString key = keyOf(data.branch, data.seat);
    const bool wasNotMade = _notMade.contains(key);
    forget(data.branch, data.seat);
    if (!invoiceId.isEmpty())
        ownInvoice(data.branch, data.seat, invoiceId, invoiceNumber);
    if (!wasNotMade)
        return;
    // "Noch nicht gebucht" is out of date: the seat's payment has settled.
    const QDateTime lookAt = _app.rechecks().dueAt(lookKeyOf(key));
    CheckoutCheckMessage::tellBriefly(
        _app.messages(), data,
        CheckoutLateLanding::bookedAgainText(invoiceNumber, lookAt.isValid() ? lookAt.toLocalTime().time() : QTime(),
                                             specialBooking),
        CheckoutToast::successGreen, QStringLiteral("check_circle"));
}

void CheckoutPendingBookings::ownInvoice(const QString &branch, const QString &seat, const QString &invoiceId,
                                         const QString &invoiceNumber) {
    const auto watch = _lateLandingWatches.find(keyOf(branch, seat));
    if (watch != _lateLandingWatches.end())
        watch->ownInvoices.append({invoiceId, invoiceNumber});
}

void CheckoutPendingBookings::scheduleLook(const QString &key, const QDateTime &at) {
    AppServices &app = _app;
    _app.rechecks().schedule(lookKeyOf(key), at, [&app, key] {
        app.jobs().run(checkoutLateLandingComponent, [&app, key]() { return lookForLateLanding(app, key); });
    });
}

QCoro::Task<> CheckoutPendingBookings::lookForLateLanding(AppServices &app, QString key) {
    CheckoutPendingBookings &pending = of(app);
    if (!pending._lateLandingWatches.contains(key))
        co_return;
    const CheckoutUncertainBooking first = pending._lateLandingWatches.value(key).first;
    const QString branch = first.data.branch;
    const QString seat = first.data.seat;
    // A booking of the seat still being checked may be the one made again: its outcome first.
    if (pending.open(branch, seat)) {
        pending.scheduleLook(key, app.clock().now().addSecs(reloadRetryDelay.count()));
        co_return;
    }
    if (pending._lateLandingWatches.value(key).ownInvoices.isEmpty()) {
        // A booking made again and still on its way: its reply first.
        const QDateTime replyDue = pending._lateLandingWatches.value(key).lastSentAt.addMSecs(
            std::chrono::milliseconds(app.orderService().checkoutLimit()).count());
        if (app.clock().now() < replyDue) {
            pending.scheduleLook(key, replyDue.addSecs(1));
            co_return;
        }
        // Nothing was booked again: a late landing is the seat's one booking.
        pending._lateLandingWatches.remove(key);
        co_return;
    }
    std::optional<OrderListRead> read;
    try {
        QCoro::Task<OrderListRead> reading = readBranchOrderList(app.apiClient(), branch);
        read = co_await std::move(reading);
    } catch (...) {
        checkoutLateLandingLog(QStringLiteral("Order history not read for a late landing: ") +
                               exceptionText(std::current_exception()));
    }
    // The invoices the till got meanwhile count too.
    const LateLandingWatch watch = pending._lateLandingWatches.take(key);
    if (!read) {
        CheckoutCheckMessage::tellLateLanding(app.messages(), first.data,
                                              CheckoutLateLanding::lookFailedText(first.sentAt.toLocalTime().time()));
        co_return;
    }
    QSet<QString> own;
    for (const auto &invoice : watch.ownInvoices)
        own.insert(invoice.first);
    CheckoutLateLanding::Request request;
    request.seat = seat;
    request.totalCents = std::llround(first.data.grossTotal * 100);
    request.sentAt = first.sentAt;
    request.lines = CheckoutLateLanding::requestLines(first.before, first.paidUnits);
    const QList<Order> late = CheckoutLateLanding::lateInvoices(read->orders, request, own);
    checkoutLateLandingLog(QStringLiteral("Seat %1: %2 late invoice(s) of the booking sent at %3, %4 unreadable")
                               .arg(seat)
                               .arg(late.size())
                               .arg(first.sentAt.toString(Qt::ISODate))
                               .arg(read->unreadable.size()));
    if (late.isEmpty())
        co_return;
    const std::pair<QString, QString> againInvoice = watch.ownInvoices.first();
    std::optional<Order> again;
    for (const Order &order : read->orders) {
        if (order.id == againInvoice.first)
            again = order;
    }
    CheckoutCheckMessage::tellLateLanding(app.messages(), first.data,
                                          CheckoutLateLanding::doubleBookingText(again, againInvoice.second, late));
}
