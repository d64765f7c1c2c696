#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

// The whole-table moves ("Umbuchen") of this run whose outcome is still being checked, per source
// seat: the reply did not prove whether the backend moved the cart, and the backend may still act
// on the request it holds until the re-read time. Meanwhile the seat's order screens take no
// edits, sends, payments or moves (a save could land in the cart after it has gone to the other
// table, a second move could move it twice), and no second move of the seat is offered; once
// settled, they read the seat again. Kept and settled by the move's check (TableMoveCheck), owned
// by AppServices, so it outlives every screen. Seats are named as the routes name them; the
// branch and the seat id may come with or without their prefix.
class UnsettledMoves : public QObject {
    Q_OBJECT
public:
    struct Move {
        QString targetLabel; // "Tisch 30" (tableLabel)
        QDateTime until;     // the re-read time
    };

    using QObject::QObject;

    // The seat's key: the last segments of the branch and of the seat id.
    static QString keyOf(const QString &branch, const QString &seat);
    // "Umbuchen zu Tisch 30 wird noch geprüft – bitte bis 14:02:05 Uhr warten"
    static QString waitText(const Move &move);

    bool isUnsettled(const QString &branch, const QString &seat) const;
    std::optional<Move> move(const QString &branch, const QString &seat) const;
    // What staff read wherever the seat would take a change; empty when no move is being checked.
    QString waitText(const QString &branch, const QString &seat) const;

    void markUnsettled(const QString &branch, const QString &seat, Move move);
    void markSettled(const QString &branch, const QString &seat);

signals:
    // A seat's move became unsettled or settled; `key` as `keyOf` makes it.
    void seatChanged(const QString &key);

private:
    QHash<QString, Move> _unsettled;
};
