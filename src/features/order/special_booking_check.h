#pragma once

#include "core/models/order.h"
#include "core/services/unsettled_requests.h"
#include "core/utils/json.h"
#include "shared/widgets/checked_first_guard.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <optional>

class AppServices;

// A special booking (goods that leave the stock without a sale) whose reply did not prove its
// outcome. The backend may still book it after the till stopped waiting, so it is settled off the
// screen and across a restart: its entry in the record of unsettled requests holds the seat's
// gate until it can no longer land, "Geprüft" only looks again meanwhile, and then the till looks
// for it in the branch's order list by itself. Found (same seat, kind and total, made since the
// send), it is named in a message that stays and the seat's cart it booked is cleared, as its
// reply would have; not found, the next booking of the seat asks first and then sends.
struct PendingSpecialBooking {
    QString branchId;
    QString seatId; // "/seat/special-eigenverbrauch-mitte"
    std::optional<QString> type;
    double total = 0;
    QDateTime sentAt;
    QString send;   // its id at the seat's gate (the record entry's)
    QString cartId; // the seat's cart whose lines it booked
    QString label;  // "Sonderbuchung Eigenverbrauch (€9,60)"

    // What the record keeps of it, and the booking read back from its entry: strictly, throwing
    // for details this road did not write (the record's check when it is read), or never throwing.
    Json details() const;
    static PendingSpecialBooking fromEntry(const UnsettledRequest &entry);
    static std::optional<PendingSpecialBooking> read(const UnsettledRequest &entry);
};

namespace SpecialBookingCheck {

// The booking's gate, one per branch and seat.
const CheckedFirstForm &gateForm();

// What the booking was, as staff read it.
QString labelOf(const QString &seatName, double total);
// The total of a booking's body: its lines' price times quantity.
double totalOf(const Json &body);
// What "Geprüft" says while the booking may still land (until `at`), and the hint of the
// message that says its outcome is unknown.
QString waitText(const QDateTime &at);
QString mayHaveHappened(const QDateTime &at);
// When a booking sent at `sentAt` can no longer land.
QDateTime settledAt(AppServices &app, const QDateTime &sentAt);

// What the order list says of a booking: booked (its invoice), not there, nothing certain (an
// unreadable invoice, several that fit), or not read at all.
struct Look {
    enum class Outcome { booked, notThere, unclear, notRead };
    Outcome outcome = Outcome::notRead;
    std::optional<Order> order;
};
QCoro::Task<Look> lookInOrderList(AppServices &app, PendingSpecialBooking booking);

// The booking's outcome was said as unknown: its gate holds until `settledAt`, and the booking is
// looked for once more then (`reread`).
void keepOpen(AppServices &app, const PendingSpecialBooking &booking);

// Staff said "Geprüft" while the booking may still land: looked for in the order list; found, it
// is named, the seat's cart cleared and the gate closed, and the answer is true.
QCoro::Task<bool> lookAgain(AppServices &app, PendingSpecialBooking booking);

// The re-read once the booking can no longer land (also on a restarted till): found, named; not
// there, the gate asks first and staff are told; a list that cannot be read is read again.
QCoro::Task<UnsettledRequests::Reread> reread(AppServices &app, PendingSpecialBooking booking);

// What a restarted till runs for a special booking left open.
void startRoad(AppServices &app);
// What the road reads of its entries, for the record's check when it is read at start.
UnsettledRequests::EntryRules entryRules(AppServices &app);

} // namespace SpecialBookingCheck
