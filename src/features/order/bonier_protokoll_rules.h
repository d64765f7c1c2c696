#pragma once

#include "core/models/bonier_entry.h"

#include <QHash>
#include <QList>
#include <QString>

// What the order-entry log page shows of the loaded entries: every entry of the seat's current
// cart, their send numbers, and the texts of a card.
namespace BonierProtokollRules {

struct ShownEntry {
    BonierEntry entry;
    int sendNumber = 0; // "Bestellung #<n>" of a kitchen send (the last send is #1); 0 for others
};

// The entries of the cart with the most entries (the earlier one on a tie) when several carts are
// in the reply, else all of them; sends numbered from the end.
QList<ShownEntry> relevantEntries(const QList<BonierEntry> &entries);

// The seat's name from the map data, else the last "/"-segment of its id.
QString seatName(const QHash<QString, QString> &names, const QString &seatId);
// "Tisch 3 → Tisch 5" for a transfer with both seats; empty otherwise.
QString transferText(const BonierEntry &entry, const QHash<QString, QString> &names);
// "Bestellung #<n>" for a send, else the action's label.
QString title(const ShownEntry &shown);
// "€7.50": price × quantity with two decimals and a decimal point.
QString lineTotalText(double price, int quantity);

} // namespace BonierProtokollRules
