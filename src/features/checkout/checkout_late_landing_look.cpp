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
#include "core/utils/ids.h"
#include "core/utils/json_reader.h"
#include "features/checkout/checkout_check_message.h"
#include "features/checkout/checkout_late_landing.h"
#include "features/checkout/checkout_payment_record.h"
#include "features/checkout/checkout_toast.h"

#include <cmath>

namespace {

const QString checkoutLateLandingComponent = QStringLiteral("CheckoutScreen");

void checkoutLateLandingLog(const QString &message) { Log::line(checkoutLateLandingComponent, message); }

} // namespace

namespace {

// The look's entry: the first request (as the record keeps a payment), the invoices the till got
// for the seat since, and when the last checkout of the seat went out. It names the branch but
// no seat: the seat is not held by it.
struct CheckoutLateLandingWatch {
    CheckoutUncertainBooking first;
    QList<std::pair<QString, QString>> ownInvoices; // id, number as staff read it
    QDateTime lastSentAt;
};

Json lateLandingWatchDetailsOf(const CheckoutLateLandingWatch &watch, const QString &run) {
    Json details = Json::object();
    details["branch"] = toJson(watch.first.data.branch);
    details["seat"] = toJson(watch.first.data.seat);
    details["first"] = CheckoutPaymentRecord::detailsOf(watch.first, run);
    Json own = Json::array();
    for (const auto &invoice : watch.ownInvoices)
        own.push_back(Json{{"id", invoice.first.toStdString()}, {"number", invoice.second.toStdString()}});
    details["ownInvoices"] = std::move(own);
    details["lastSentAt"] = toJson(watch.lastSentAt.toUTC().toString(Qt::ISODateWithMs));
    return details;
}

// Throws JsonReadError for details this road did not write.
CheckoutLateLandingWatch lateLandingWatchRead(const UnsettledRequest &entry, const QString &run) {
    const JsonReader reader(entry.details, QStringLiteral("CheckoutLateLanding"));
    CheckoutLateLandingWatch watch;
    watch.first = CheckoutPaymentRecord::bookingOfDetails(reader.requireObject(QStringLiteral("first")), run);
    watch.first.data.branch = reader.requireString(QStringLiteral("branch"));
    watch.first.data.seat = reader.requireString(QStringLiteral("seat"));
    watch.first.data.output.branch = watch.first.data.branch;
    watch.first.data.output.seat = watch.first.data.seat;
    for (JsonValue invoice : reader.requireArray(QStringLiteral("ownInvoices"))) {
        const JsonReader own(invoice, QStringLiteral("CheckoutLateLanding.ownInvoices"));
        watch.ownInvoices.append({own.requireString(QStringLiteral("id")), own.requireString(QStringLiteral("number"))});
    }
    const QString lastSent = reader.requireString(QStringLiteral("lastSentAt"));
    watch.lastSentAt = QDateTime::fromString(lastSent, Qt::ISODateWithMs);
    if (!watch.lastSentAt.isValid())
        reader.fail(QStringLiteral("lastSentAt"), QStringLiteral("not a time"));
    return watch;
}

std::optional<CheckoutLateLandingWatch> lateLandingWatchOf(const UnsettledRequest &entry, const QString &run) {
    return UnsettledEntries::readOrNothing(
        entry, [&run](const UnsettledRequest &each) { return lateLandingWatchRead(each, run); });
}

UnsettledRequest lateLandingWatchEntryOf(const CheckoutLateLandingWatch &watch, const QString &run) {
    const CheckoutBookingData &data = watch.first.data;
    UnsettledRequest entry;
    entry.key = CheckoutPaymentRecord::lateLandingKeyOf(data.branch, data.seat);
    entry.kind = data.request.isSplit() ? UnsettledKind::splitPart : UnsettledKind::payment;
    entry.state = UnsettledRequest::State::sending;
    entry.branch = Ids::branchKey(data.branch);
    entry.sentAt = watch.first.sentAt;
    entry.recheckAt = watch.first.sentAt.addSecs(CheckoutPendingBookings::lateLandingLook.count());
    entry.label = QStringLiteral("Suche nach verspäteter Buchung: ") +
                  CheckoutPaymentRecord::labelOf(data, watch.first.specialBooking);
    entry.details = lateLandingWatchDetailsOf(watch, run);
    return entry;
}

} // namespace

void CheckoutPendingBookings::checkEntry(const UnsettledRequest &entry) {
    if (CheckoutPaymentRecord::isLateLandingKey(entry.key))
        lateLandingWatchRead(entry, QString());
    else
        CheckoutPaymentRecord::bookingOf(entry, QString());
}

void CheckoutPendingBookings::bookingAgain(const CheckoutBookingData &data) {
    const QString key = CheckoutPaymentRecord::lateLandingKeyOf(data.branch, data.seat);
    const QDateTime now = _app.clock().now();
    std::optional<UnsettledRequest> entry = record().find(key);
    std::optional<CheckoutLateLandingWatch> watch = entry && entry->holds() ? lateLandingWatchOf(*entry, _run) : std::nullopt;
    // A watch already running keeps its first request: the earliest one that may land.
    if (!watch) {
        const std::optional<CheckoutUncertainBooking> notMade = settledNotMade(data.branch, data.seat);
        if (!notMade)
            return;
        if (notMade->sentAt.addSecs(lateLandingLook.count()) <= now)
            return; // past the look: a late landing is not looked for
        watch = CheckoutLateLandingWatch{*notMade, {}, now};
        watch->first.data.branch = data.branch;
        watch->first.data.seat = data.seat;
        checkoutLateLandingLog(
            QStringLiteral("Seat %1 is booked again after its booking was found not made").arg(data.seat));
    }
    watch->lastSentAt = now;
    if (!record().write(lateLandingWatchEntryOf(*watch, _run))) {
        checkoutLateLandingLog(QStringLiteral("❌ The look for a late landing of %1 could not be written").arg(data.seat));
        return;
    }
    scheduleLook(key);
}

void CheckoutPendingBookings::booked(const CheckoutBookingData &data, const QString &invoiceId,
                                     const QString &invoiceNumber, bool specialBooking) {
    const bool wasNotMade = settledNotMade(data.branch, data.seat).has_value();
    forget(data.branch, data.seat);
    if (!invoiceId.isEmpty())
        ownInvoice(data.branch, data.seat, invoiceId, invoiceNumber);
    if (!wasNotMade)
        return;
    // "Noch nicht gebucht" is out of date: the seat's payment has settled.
    const std::optional<UnsettledRequest> look =
        record().find(CheckoutPaymentRecord::lateLandingKeyOf(data.branch, data.seat));
    const QDateTime lookAt = look && look->holds() ? look->recheckAt : QDateTime();
    CheckoutCheckMessage::tellBriefly(
        _app.messages(), data,
        CheckoutLateLanding::bookedAgainText(invoiceNumber, lookAt.isValid() ? lookAt.toLocalTime().time() : QTime(),
                                             specialBooking),
        CheckoutToast::successGreen, QStringLiteral("check_circle"));
}

void CheckoutPendingBookings::ownInvoice(const QString &branch, const QString &seat, const QString &invoiceId,
                                         const QString &invoiceNumber) {
    if (const auto found = _foundInvoices.find(keyOf(branch, seat)); found != _foundInvoices.end() && found->isEmpty())
        *found = invoiceNumber;
    const QString key = CheckoutPaymentRecord::lateLandingKeyOf(branch, seat);
    const std::optional<UnsettledRequest> entry = record().find(key);
    std::optional<CheckoutLateLandingWatch> watch = entry && entry->holds() ? lateLandingWatchOf(*entry, _run) : std::nullopt;
    if (!watch)
        return;
    watch->ownInvoices.append({invoiceId, invoiceNumber});
    UnsettledRequest updated = lateLandingWatchEntryOf(*watch, _run);
    updated.state = entry->state;
    if (!record().write(updated))
        checkoutLateLandingLog(QStringLiteral("❌ The look for a late landing of %1 could not be written").arg(seat));
}

void CheckoutPendingBookings::scheduleLook(const QString &key) {
    AppServices &app = _app;
    record().rereadAt(key, [&app, key]() { return lookForLateLanding(app, key); });
}

QCoro::Task<UnsettledRequests::Reread> CheckoutPendingBookings::lookForLateLanding(AppServices &app, QString key) {
    using Reread = UnsettledRequests::Reread;
    CheckoutPendingBookings &pending = of(app);
    const std::optional<UnsettledRequest> entry = app.unsettledRequests().find(key);
    const std::optional<CheckoutLateLandingWatch> found = entry && entry->holds() ? lateLandingWatchOf(*entry, pending._run) : std::nullopt;
    if (!found) {
        app.unsettledRequests().settle(key);
        co_return Reread::settled;
    }
    const CheckoutLateLandingWatch watch = *found;
    const CheckoutUncertainBooking &first = watch.first;
    const QString branch = first.data.branch;
    const QString seat = first.data.seat;
    // A booking of the seat still being checked may be the one made again: its outcome first.
    if (pending.open(branch, seat) || pending.onItsWay(branch, seat))
        co_return Reread::readAgain;
    if (watch.ownInvoices.isEmpty()) {
        // A booking made again and still on its way: its reply first.
        const QDateTime replyDue = watch.lastSentAt.addMSecs(
            std::chrono::milliseconds(app.orderService().checkoutLimit()).count());
        if (app.clock().now() < replyDue)
            co_return Reread::readAgain;
        // Nothing was booked again: a late landing is the seat's one booking.
        app.unsettledRequests().settle(key);
        co_return Reread::settled;
    }
    std::optional<OrderListRead> read;
    try {
        QCoro::Task<OrderListRead> reading = readBranchOrderList(app.apiClient(), branch);
        read = co_await std::move(reading);
    } catch (...) {
        checkoutLateLandingLog(QStringLiteral("Order history not read for a late landing: ") +
                               exceptionText(std::current_exception()));
    }
    // Ended meanwhile (the till changed its server): nothing more is said.
    const std::optional<UnsettledRequest> still = app.unsettledRequests().find(key);
    if (!still || !still->holds())
        co_return Reread::settled;
    // The invoices the till got meanwhile count too.
    const std::optional<CheckoutLateLandingWatch> latest = lateLandingWatchOf(*still, pending._run);
    const CheckoutLateLandingWatch now = latest.value_or(watch);
    app.unsettledRequests().settle(key);
    if (!read) {
        CheckoutCheckMessage::tellLateLanding(app.messages(), first.data,
                                              CheckoutLateLanding::lookFailedText(first.sentAt.toLocalTime().time()));
        co_return Reread::settled;
    }
    QSet<QString> own;
    for (const auto &invoice : now.ownInvoices)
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
        co_return Reread::settled;
    const std::pair<QString, QString> againInvoice = now.ownInvoices.first();
    std::optional<Order> again;
    for (const Order &order : read->orders) {
        if (order.id == againInvoice.first)
            again = order;
    }
    CheckoutCheckMessage::tellLateLanding(app.messages(), first.data,
                                          CheckoutLateLanding::doubleBookingText(again, againInvoice.second, late));
    co_return Reread::settled;
}
