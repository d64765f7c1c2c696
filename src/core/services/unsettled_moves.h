#pragma once

#include <QString>
#include <QStringList>

// The keys of whole-table moves ("Umbuchen") in the record of unsettled requests. A move's road
// (TableMoveCheck) writes its entry before the request leaves; the entry holds both its seats
// (the record's `seatHold`: its source, and its target named in its details) until the move's
// outcome is known. Its key names both seats, so a seat whose move ended unchecked can still be
// found from the key alone. Seats are named as the routes name them; the branch and the seat id
// may come with or without their prefix.
namespace UnsettledMoves {

// The seat's key: the last segments of the branch and of the seat id.
QString keyOf(const QString &branch, const QString &seat);
// The key of a move's record entry; both seats can be read back from it (`seatKeysOf`), also
// after the entry has left the record.
QString entryKeyOf(const QString &branch, const QString &sourceSeat, const QString &targetSeat);
// The seat keys (as `keyOf` makes them) of the source and the target a move's entry key names;
// empty for any other key.
QStringList seatKeysOf(const QString &entryKey);

} // namespace UnsettledMoves
