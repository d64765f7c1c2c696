#include "features/order/special_booking_check.h"

#include "core/app_services.h"
#include "core/error/error_info.h"
#include "core/error/settling_message.h"
#include "core/error/snack_text.h"
#include "core/models/cart.h"
#include "core/network/api_client.h"
#include "core/services/branch_order_list.h"
#include "core/services/cart_service.h"
#include "core/utils/bidi_text.h"
#include "core/utils/currency_text.h"
#include "core/utils/exception_text.h"
#include "core/utils/ids.h"
#include "core/utils/json_reader.h"
#include "core/utils/log.h"
#include "core/utils/recheck_timers.h"
#include "features/order/pay_road_rules.h"
#include "shared/cart/seat_cart_writes.h"
#include "shared/widgets/checked_first_gates.h"

#include <cmath>

namespace {

const QString specialBookingCheckComponent = QStringLiteral("OrderScreen");

void specialBookingCheckLog(const QString &message) { Log::line(specialBookingCheckComponent, message); }

QString specialBookingCheckKey(const PendingSpecialBooking &booking) {
    return CheckedFirstGates::keyOf(SpecialBookingCheck::gateForm().id, booking.branchId, booking.seatId);
}

// The one message about the booking being checked: the outcome takes the place of the wait's.
void specialBookingCheckTell(AppServices &app, const PendingSpecialBooking &booking, const QString &text,
                             const QColor &colour, const QString &icon) {
    showSettlingMessage(app.messages(), specialBookingCheckKey(booking), text, colour, icon,
                        QStringLiteral("Sonderbuchung"));
}

// The seat's cart as the found booking's clear starts from, read while the record still holds the
// booking: a booking of the seat tapped meanwhile asks first. `unread` when it could not be read.
struct SpecialBookingCheckSeat {
    std::optional<Cart> cart;
    bool unread = false;
};

QCoro::Task<SpecialBookingCheckSeat> specialBookingCheckReadSeat(AppServices &app, PendingSpecialBooking booking) {
    SpecialBookingCheckSeat seat;
    if (booking.cartId.isEmpty())
        co_return seat; // nothing names the booked cart: nothing is cleared
    try {
        QCoro::Task<std::optional<Cart>> reading = app.cartService().getCart(booking.seatId);
        seat.cart = co_await std::move(reading);
    } catch (...) {
        specialBookingCheckLog(QStringLiteral("⚠️ Could not read the seat to clear it: ") +
                               exceptionText(std::current_exception()));
        seat.unread = true;
    }
    co_return seat;
}

// The seat's cart as the booking's reply would have left it: cleared, but only while it is still
// the cart whose lines were booked, as it was when the booking was found. The clear asks for the
// seat's write turn before this first waits, after any save queued before it and ahead of any
// booking tapped after the booking was claimed: a save that lands first changed the cart, and
// then nothing is cleared (its lines would be lost with the booked ones). What is said of the
// seat, after the booking's own sentence.
QCoro::Task<QString> specialBookingCheckClearSeat(AppServices &app, PendingSpecialBooking booking,
                                                  SpecialBookingCheckSeat asFound) {
    const QString notAgain = QStringLiteral(" Bitte die gebuchten Artikel nicht erneut abschließen.");
    if (booking.cartId.isEmpty())
        co_return notAgain;
    if (asFound.unread)
        co_return QStringLiteral(" Der Platz konnte nicht gelesen werden und wurde nicht geleert.") + notAgain;
    if (!asFound.cart)
        co_return QStringLiteral(" Der Platz ist bereits leer.");
    std::optional<Cart> stays = asFound.cart;
    if (asFound.cart->id == booking.cartId) {
        try {
            QCoro::Task<SeatCartWrites::ClearedSeat> clearing = SeatCartWrites::of(app).clearSeatIfUnchanged(
                booking.seatId, booking.cartId, asFound.cart->updatedAt, specialBookingCheckComponent);
            const SeatCartWrites::ClearedSeat cleared = co_await std::move(clearing);
            if (cleared.cleared) {
                specialBookingCheckLog(QStringLiteral("✅ Special booking seat cleared: ") + booking.seatId);
                co_return QStringLiteral(" Der Platz wurde geleert.");
            }
            if (!cleared.seatCart)
                co_return QStringLiteral(" Der Platz ist bereits leer.");
            stays = cleared.seatCart;
        } catch (...) {
            specialBookingCheckLog(QStringLiteral("⚠️ Could not clear seat (non-critical): ") +
                                   exceptionText(std::current_exception()));
            co_return QStringLiteral(" Der Platz konnte nicht geleert werden.") + notAgain;
        }
    }
    specialBookingCheckLog(QStringLiteral("Special booking seat %1 not cleared: its cart changed since the booking")
                               .arg(booking.seatId));
    QStringList lines;
    for (const CartItem &item : std::as_const(stays->items))
        lines.append(QStringLiteral("%1× %2").arg(QString::number(item.quantity), withoutBidiControls(item.productName)));
    const QString staying = lines.isEmpty() ? QStringLiteral("keine Artikel") : lines.join(QStringLiteral(", "));
    co_return QStringLiteral(" Der Platz wurde nicht geleert, weil sich sein Warenkorb inzwischen geändert hat; dort "
                             "stehen: %1.")
                  .arg(staying) +
              notAgain;
}

// Found: only one look names it (staff's tap and the till's own may meet), the one that takes it
// out of the record before anything acts on it. The seat is read before: until then the record
// holds the booking, so the seat's booked lines are not booked again while the clear has not yet
// asked for the seat's turn.
QCoro::Task<bool> specialBookingCheckFound(AppServices &app, PendingSpecialBooking booking, Order order) {
    const QString key = specialBookingCheckKey(booking);
    if (!CheckedFirstGuard::entryOf(app.unsettledRequests(), key, booking.send))
        co_return false;
    const QPointer<AppServices> services(&app);
    QCoro::Task<SpecialBookingCheckSeat> reading = specialBookingCheckReadSeat(app, booking);
    const SpecialBookingCheckSeat asFound = co_await std::move(reading);
    if (!services)
        co_return false;
    UnsettledRequests &record = services->unsettledRequests();
    if (!CheckedFirstGuard::entryOf(record, key, booking.send) || !record.settle(key))
        co_return false;
    specialBookingCheckLog(QStringLiteral("Special booking found late: invoice %1").arg(order.fullInvoiceNumber()));
    const QString found = QStringLiteral("Geprüft: Die %1 wurde gebucht, obwohl die Antwort ausblieb (Rechnung %2).")
                              .arg(booking.label, order.fullInvoiceNumber());
    // Named before the seat is cleared: a question answered meanwhile names it too.
    const QPointer<CheckedFirstGates> gates(&CheckedFirstGates::of(*services));
    gates->found(key, found);
    QCoro::Task<QString> clearing = specialBookingCheckClearSeat(*services, booking, asFound);
    const QString seat = co_await std::move(clearing);
    if (!gates)
        co_return true; // the services went while the seat was cleared
    const QString text = found + seat;
    gates->found(key, text);
    specialBookingCheckTell(*services, booking, text, successGreen, QStringLiteral("check_circle"));
    co_return true;
}

} // namespace

Json PendingSpecialBooking::details() const {
    Json json = Json::object();
    json["seatId"] = ::toJson(seatId);
    json["type"] = ::toJson(type);
    json["total"] = total;
    return json;
}

PendingSpecialBooking PendingSpecialBooking::fromEntry(const UnsettledRequest &entry) {
    const JsonReader reader(entry.details, QStringLiteral("special booking"));
    CheckedFirstGuard::checkSend(entry);
    PendingSpecialBooking booking;
    booking.branchId = entry.branch;
    booking.seatId = reader.optionalString(QStringLiteral("seatId"), QStringLiteral("/seat/") + entry.seat);
    booking.type = reader.nullableString(QStringLiteral("type"));
    booking.total = reader.optionalDouble(QStringLiteral("total"));
    booking.sentAt = entry.sentAt;
    booking.send = CheckedFirstGuard::sendOf(entry);
    booking.cartId = entry.cartId;
    booking.label = entry.label;
    return booking;
}

std::optional<PendingSpecialBooking> PendingSpecialBooking::read(const UnsettledRequest &entry) {
    return UnsettledEntries::readOrNothing(entry, &PendingSpecialBooking::fromEntry);
}

namespace SpecialBookingCheck {

const CheckedFirstForm &gateForm() {
    static const CheckedFirstForm form{
        .id = QStringLiteral("special-booking"),
        .kind = UnsettledKind::specialBooking,
        .what = QStringLiteral("die Sonderbuchung"),
        .whereToCheck = QStringLiteral("im Tagesabschluss unter „Sonderbuchungen“ oder in der „Administration“"),
        .lookAgain = [](AppServices &app, UnsettledRequest entry) -> QCoro::Task<bool> {
            const std::optional<PendingSpecialBooking> booking = PendingSpecialBooking::read(entry);
            if (!booking)
                co_return false; // nothing to look for: staff are told until when to wait
            QCoro::Task<bool> looking = lookAgain(app, *booking);
            co_return co_await std::move(looking);
        },
        .last = QStringLiteral("Die letzte Sonderbuchung dieses Platzes")};
    return form;
}

QString labelOf(const QString &seatName, double total) {
    return QStringLiteral("Sonderbuchung %1 (%2)").arg(seatName, formatCurrency(total));
}

double totalOf(const Json &body) {
    double total = 0;
    const Json items = body.value("items", Json::array());
    for (const Json &line : items) {
        if (line.is_object())
            total += line.value("price", 0.0) * line.value("quantity", 0.0);
    }
    return total;
}

QString waitText(const QDateTime &at) {
    return QStringLiteral("Die letzte Sonderbuchung ist in der Liste der Buchungen noch nicht zu sehen. Der Server kann "
                          "sie aber noch verspätet buchen: bitte bis %1 Uhr warten, dann sieht die Kasse noch einmal "
                          "nach. Bis dahin wird nichts erneut gesendet.")
        .arg(RecheckTimers::clockText(at));
}

QString mayHaveHappened(const QDateTime &at) {
    return QStringLiteral("Die Sonderbuchung wurde eventuell trotzdem gebucht; sie erscheint dann %1. Um %2 Uhr sieht "
                          "die Kasse noch einmal nach und sagt, ob sie gebucht wurde; bis dahin wird nicht erneut "
                          "abgeschlossen.")
        .arg(gateForm().whereToCheck, RecheckTimers::clockText(at));
}

QDateTime settledAt(AppServices &app, const QDateTime &sentAt) {
    return RecheckTimers::recheckAt(sentAt, app.apiClient().receiveTimeout());
}

QCoro::Task<Look> lookInOrderList(AppServices &app, PendingSpecialBooking booking) {
    const QString seat = Ids::branchKey(booking.seatId);
    QList<Order> matches;
    try {
        QCoro::Task<OrderListRead> reading = readBranchOrderList(app.apiClient(), booking.branchId);
        const OrderListRead read = co_await std::move(reading);
        if (!read.unreadable.isEmpty()) {
            // An unreadable invoice may be the booking: neither finding nor missing it is certain.
            specialBookingCheckLog(QStringLiteral("Order list has %1 unreadable invoice(s) after a special booking")
                                       .arg(read.unreadable.size()));
            Look unclear;
            unclear.outcome = Look::Outcome::unclear;
            co_return unclear;
        }
        // The backend dates its invoices to the second.
        const QDateTime sent = booking.sentAt.addMSecs(-booking.sentAt.time().msec());
        for (const Order &order : read.orders) {
            if (Ids::branchKey(order.seatId) == seat && PayRoadRules::specialBookingType(order.seatId) == booking.type &&
                !order.isCanceled && std::llround(order.total * 100) == std::llround(booking.total * 100) &&
                order.createdAtDate() >= sent)
                matches.append(order);
        }
    } catch (...) {
        specialBookingCheckLog(QStringLiteral("Order list not read after a special booking: ") +
                               exceptionText(std::current_exception()));
        const Look notRead;
        co_return notRead;
    }
    specialBookingCheckLog(QStringLiteral("Special bookings of %1 since the lost reply: %2").arg(seat).arg(matches.size()));
    Look look;
    look.outcome = matches.isEmpty() ? Look::Outcome::notThere : Look::Outcome::unclear;
    if (matches.size() == 1) {
        look.outcome = Look::Outcome::booked;
        look.order = matches.first();
    }
    co_return look;
}

void keepOpen(AppServices &app, const PendingSpecialBooking &booking) {
    const QDateTime at = settledAt(app, booking.sentAt);
    const CheckedFirstGuard gate(app, gateForm(), booking.branchId, booking.seatId);
    AppServices *services = &app;
    gate.holdUntil(booking.send, at, waitText(at), [services, booking] { return reread(*services, booking); });
}

QCoro::Task<bool> lookAgain(AppServices &app, PendingSpecialBooking booking) {
    QCoro::Task<Look> looking = lookInOrderList(app, booking);
    const Look look = co_await std::move(looking);
    if (look.outcome != Look::Outcome::booked)
        co_return false;
    const Order order = *look.order;
    QCoro::Task<bool> naming = specialBookingCheckFound(app, booking, order);
    co_await std::move(naming);
    // Found either way: by this look, or by another one a moment before.
    co_return true;
}

QCoro::Task<UnsettledRequests::Reread> reread(AppServices &app, PendingSpecialBooking booking) {
    UnsettledRequests &record = app.unsettledRequests();
    const QString key = specialBookingCheckKey(booking);
    QCoro::Task<Look> looking = lookInOrderList(app, booking);
    const Look look = co_await std::move(looking);
    // Ended meanwhile (named by staff's look, or the till changed server): nothing more is said.
    const std::optional<UnsettledRequest> entry = CheckedFirstGuard::entryOf(record, key, booking.send);
    if (!entry || !entry->holds())
        co_return UnsettledRequests::Reread::settled;
    switch (look.outcome) {
    case Look::Outcome::booked: {
        const Order order = *look.order;
        QCoro::Task<bool> naming = specialBookingCheckFound(app, booking, order);
        const bool named = co_await std::move(naming);
        co_return named ? UnsettledRequests::Reread::settled : UnsettledRequests::Reread::readAgain;
    }
    case Look::Outcome::notThere: {
        // The gate stays: the next booking of the seat still asks first, with the time of this
        // read, and now sends once staff confirm.
        const QDateTime readAt = CheckedFirstGuard::askFirstNotBooked(app, key);
        specialBookingCheckTell(app, booking,
                                QStringLiteral("Geprüft um %1 Uhr: Die %2 ist nicht gebucht. Sie kann erneut "
                                               "abgeschlossen werden.")
                                    .arg(RecheckTimers::clockText(readAt), booking.label),
                                ErrorColors::orange, QStringLiteral("info"));
        co_return UnsettledRequests::Reread::settled;
    }
    case Look::Outcome::unclear:
        record.askFirst(key, UnsettledRequest::AskReason::uncheckable);
        specialBookingCheckTell(app, booking,
                                QStringLiteral("Ob die %1 gebucht wurde, ließ sich nicht klären. Bitte %2 prüfen, bevor Sie "
                                               "erneut abschließen.")
                                    .arg(booking.label, gateForm().whereToCheck),
                                ErrorColors::red, QStringLiteral("warning_amber"));
        co_return UnsettledRequests::Reread::settled;
    case Look::Outcome::notRead:
        break;
    }
    co_return UnsettledRequests::Reread::readAgain;
}

void startRoad(AppServices &app) {
    AppServices *services = &app;
    app.unsettledRequests().setRoad(UnsettledKind::specialBooking,
                                    [services](const UnsettledRequest &entry) -> UnsettledRequests::Recheck {
                                        const std::optional<PendingSpecialBooking> booking =
                                            PendingSpecialBooking::read(entry);
                                        if (!booking)
                                            return UnsettledRequests::unreadableEntry();
                                        return [services, booking = *booking] { return reread(*services, booking); };
                                    });
}

UnsettledRequests::EntryRules entryRules(AppServices &app) {
    UnsettledRequests::EntryRules rules;
    rules.check = [](const UnsettledRequest &entry) { PendingSpecialBooking::fromEntry(entry); };
    rules.readAt = [&app](const UnsettledRequest &, const QDateTime &sentAt) { return settledAt(app, sentAt); };
    return rules;
}

} // namespace SpecialBookingCheck
