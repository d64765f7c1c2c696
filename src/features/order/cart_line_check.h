#pragma once

#include "features/order/local_cart_item.h"

#include <QList>
#include <QString>
#include <QStringList>

// Which cart lines the order screen can keep: a plausible quantity and unit price
// (`PlausibleAmounts`), checked where a line is made or loaded, never where the cart is read, so a
// hostile value costs one line, not the table.
namespace CartLineCheck {

// Quantity 1 to 9.999; the unit price, every side's price and their sum plausible.
bool isBookable(const LocalCartItem &line);

// A loaded cart's lines: the bookable ones in order, and the names of the others.
struct Sifted {
    QList<LocalCartItem> kept;
    QStringList refusedNames;
};
Sifted sift(QList<LocalCartItem> lines);

// The first line that is not bookable, or -1.
qsizetype firstUnbookable(const QList<LocalCartItem> &lines);

// A name inside a message: without bidirectional controls, at most 40 characters.
QString messageName(const QString &name);

// Stored lines that were left out: they are not shown and not saved back.
QString refusedStoredLinesText(const QStringList &names);
// A pick whose line could not be booked (a price beyond the limit, too many units).
QString refusedPickText(const QString &name);

} // namespace CartLineCheck
