#pragma once

#include <QDateTime>
#include <QString>
#include <exception>
#include <optional>

class AppServices;

// A whole-table move ("Umbuchen", from the order screen or the table map) whose reply did not
// prove whether the backend moved the cart (a lost connection, a cut body, a gateway error, a
// time-out). The backend may still act on the request it holds until the re-read time, so the
// source seat is held (UnsettledMoves): no edits, sends, payments or a second move there. The
// source seat's cart is read at once and again at the re-read time: found gone from the seat, the
// move has landed and settles at once; still there at the re-read time, it did not. Settled, both
// tables are read again (map data, the seat's order screens) and one message that stays says
// where the cart is.
namespace TableMoveCheck {

struct InDoubt {
    QString branchId;              // as the route has it
    QString sourceSeatId;          // as the backend knows it ("/seat/...")
    QString sourceName;            // the source seat's name
    QString targetName;            // the picked seat's name
    std::optional<QString> cartId; // the cart the move was sent for; none: any cart at the seat
    QDateTime sentAt;
};

// Holds the source seat, tells staff what may have happened and until when they wait (a red
// message that stays, `prefix` first, with the backend's words of `error`), and starts the reads.
// Returns the re-read time.
QDateTime start(AppServices &app, const InDoubt &move, const QString &prefix, const std::exception_ptr &error);

// How long a re-read that failed waits before it reads again.
inline constexpr int retryAfterFailedReadMs = 10000;

} // namespace TableMoveCheck
