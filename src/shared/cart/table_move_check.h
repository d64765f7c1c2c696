#pragma once

#include "core/models/cart.h"
#include "core/models/cart_item.h"
#include "core/services/unsettled_requests.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <exception>
#include <optional>
#include <stdexcept>

class AppServices;

// The road of a whole-table move ("Umbuchen", from the order screen or the table map) through the
// record of unsettled requests. Before the request leaves, the move is written into the record
// with the source cart as sent (id, version, lines) and the target seat's cart as read just before
// (`hold`): from then on both seats are held (`seatHold`), on this till and after a restart,
// until the move's outcome is known. A reply that proves it (moved, or refused) settles it at once
// (`proven`). One that proves nothing (a lost connection, a cut body, a gateway error, a
// time-out) leaves it open (`checkLater`): the backend may still act on the request it holds
// until the re-read time. The seats are read at once and again at that time: the move counts as
// made only when the source's cart has left and the target seat's cart is the moved cart or
// differs from what it was before the send; still at the source at the re-read time, it was not
// made; gone from the source while the target is unchanged, staff are asked to look (paid or
// emptied meanwhile). Settled, both tables are read again and one message that stays says where
// the cart is. A move whose outcome could not be read (its re-reads failing past their bound, or
// a change of server) asks "Zuerst prüfen" before its seat is moved again
// (`askFirstIfUnchecked`).
namespace TableMoveCheck {

// A move as staff start it.
struct Move {
    QString branchId;               // as the route has it
    QString sourceSeatId;           // as the backend knows it ("/seat/...")
    QString sourceName;             // the source seat's name
    QString targetSeatId;           // as the backend knows it ("/seat/...")
    QString targetName;             // the picked seat's name
    std::optional<QString> cartId = std::nullopt; // the cart the move is sent for; none: any cart at the seat
    std::optional<QString> updatedAt = std::nullopt;
    QList<CartItem> lines = {}; // the cart's lines as sent
    QString staffId = {};
};

// A move that was not sent, with the German reason (a seat held, the record not writable).
class NotSent : public std::runtime_error {
public:
    explicit NotSent(const QString &reason) : std::runtime_error(reason.toStdString()) {}
};

// What staff read where a seat would take a move, a deletion or a change: the wait of whatever
// request holds it (a payment, a move, a correction, ...); empty when nothing holds it.
QString seatWaitText(AppServices &app, const QString &branchId, const QString &seatId);
// What staff read where the seat would be paid: the wait of a move from or to it that is on its
// way or unsettled; empty when no move holds it. The cart may be at the other table by the time
// the move is known, so nothing is booked for either table meanwhile (the checkout, however
// opened, the map's "Bezahlen", the order screen's pay step). A payment of the seat waits its own
// way (the checkout settles it first).
QString moveWaitText(AppServices &app, const QString &branchId, const QString &seatId);

// Before a move of the seat: when an earlier move from or to it ended unchecked, staff are asked
// "Zuerst prüfen"; "Geprüft" ends it. True when the move may go on. An answer that comes after
// the entry changed asks anew; one that comes after it ended sends nothing.
QCoro::Task<bool> askFirstIfUnchecked(AppServices &app, QString branchId, QString seatId);

// Reads the target seat's cart and writes the move into the record, so both seats are held from
// here on. Returns the entry's key for `proven` or `checkLater`. Throws `NotSent` when a seat is
// held or the record cannot be written, and the read's failure when the target cannot be read:
// nothing may be sent then.
QCoro::Task<QString> hold(AppServices &app, Move move);

// The move's reply proved its outcome (done, or refused): it leaves the record, and both seats
// take changes again.
void proven(AppServices &app, const QString &key);

// The move's reply proved nothing: the seats stay held, staff are told in one red message that
// stays (`prefix` first, with the backend's words of `error`), and the seats are read at once and
// at the re-read time, which is returned.
QDateTime checkLater(AppServices &app, const QString &key, const QString &prefix, const std::exception_ptr &error);

// A refused move's text: the backend's own words when it gave any, else the caught error's text.
QString refusalText(const std::exception_ptr &error);
// The backend refused the move because the cart changed since this till read it (409): the
// till reads the table again.
bool tableChangedMeanwhile(const std::exception_ptr &error);

// When a move sent at `sentAt` can no longer land: its re-read time.
QDateTime settledAt(AppServices &app, const QDateTime &sentAt);
// What the road reads of its entries (every field of their details, "targetSeat" too, which the
// record's holds read), for the record's check when it is read at start.
UnsettledRequests::EntryRules entryRules(AppServices &app);

// Start-up, after the record is loaded: the moves a till stopped while it sent are checked like
// any other move whose reply proved nothing; each held move is read at once and at its time.
void startRoad(AppServices &app);

// Where a move's cart is, from the reads of both seats after the send and the target's cart
// before it (pure).
enum class Found {
    atSource, // the moved cart is still at the source seat: not moved (yet)
    moved,    // gone from the source; the target holds it, or its cart changed
    neither,  // gone from the source; the target unchanged: paid or emptied meanwhile?
};
Found whereIsTheCart(const std::optional<QString> &movedCartId, const std::optional<Cart> &sourceNow,
                     const std::optional<Cart> &targetBefore, const std::optional<Cart> &targetNow);

} // namespace TableMoveCheck
