#pragma once

#include "core/services/unsettled_request.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class UnsettledRequests;

// The whole-table moves ("Umbuchen") whose outcome is still open, as the seats see them: a view of
// the record of unsettled requests (entries of kind `move`), which the move's road
// (TableMoveCheck) writes before the request leaves and settles once the reply or a re-read has
// proved where the cart is. A move holds both its seats from its send: at the source a save could
// land in the cart after it has gone to the other table and a second move could move it twice; at
// the target an edit of this till would be taken for the moved cart by the re-read. Meanwhile
// their order screens take no edits, sends, payments or moves, and no second move of them is
// offered; once settled, they read their seat again. Seats are named as the routes name them;
// the branch and the seat id may come with or without their prefix.
class UnsettledMoves : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The record this is a view of; put in place once, by AppServices.
    void follow(UnsettledRequests &record);

    // The seat's key: the last segments of the branch and of the seat id.
    static QString keyOf(const QString &branch, const QString &seat);
    // The key of a move's record entry; both seats can be read back from it (`seatKeysOf`), also
    // after the entry has left the record.
    static QString entryKeyOf(const QString &branch, const QString &sourceSeat, const QString &targetSeat);
    // The seat keys (as `keyOf` makes them) of the source and the target a move's entry key names;
    // empty for any other key.
    static QStringList seatKeysOf(const QString &entryKey);

    // A move of the seat, from or to it, still holds it (sent, or its outcome being checked).
    bool isUnsettled(const QString &branch, const QString &seat) const;
    std::optional<UnsettledRequest> move(const QString &branch, const QString &seat) const;
    // What staff read wherever the seat would take a change; empty when no move holds it.
    QString waitText(const QString &branch, const QString &seat) const;

signals:
    // A move from or to the seat began holding it or let go of it; `key` as `keyOf` makes it.
    void seatChanged(const QString &key);

private:
    void entryChanged(const QString &entryKey);

    QPointer<UnsettledRequests> _record;
};
