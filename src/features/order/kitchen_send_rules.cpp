/*
 * Decides which units a slip carries and which count as printed afterwards, on plain lists without
 * reading or saving anything. Lines match by product id and side ids; note and price play no part.
 * sendList picks the units before a send and markPrinted raises the marks after it. For a seat's
 * stored cart, stillUnprinted and withPrintedUnits turn lines into claims and leave the counting
 * to SeatUnitsClaim::spread.
 */
#include "features/order/kitchen_send_rules.h"

#include "core/services/printing/receipt_item_of.h"

#include <QStringList>
#include <algorithm>

namespace KitchenSendRules {
namespace {
QString sideKey(const LocalCartItem &line) {
    QStringList ids;
    for (const Side &side : line.sides)
        ids.append(side.id);
    // Sorting makes the order of the sides irrelevant: "b", "a" and "a", "b" both give "a,b". A
    // side taken twice stays in twice.
    ids.sort();
    return ids.join(QLatin1Char(','));
}

QString sideKey(const CartItem &item) {
    QStringList ids;
    if (item.sides) {
        for (const CartItemSide &side : *item.sides)
            ids.append(side.id);
    }
    ids.sort();
    return ids.join(QLatin1Char(','));
}

bool sameLine(const CartItem &item, const LocalCartItem &line) {
    // An absent list counts as no sides. The number is compared besides the key, because one side
    // with the id "a,b" would give the same key as the two sides "a" and "b".
    const qsizetype sides = item.sides ? item.sides->size() : 0;
    return item.productId == line.productId && sides == line.sides.size() && sideKey(item) == sideKey(line);
}

} // namespace

// With 5 units of which 3 are printed, 2 are left.
int unprintedUnits(const LocalCartItem &line) { return line.quantity - line.printedUnits(); }

QList<LocalCartItem> sendList(const QList<LocalCartItem> &lines) {
    QList<LocalCartItem> sent;
    for (const LocalCartItem &line : lines) {
        if (unprintedUnits(line) <= 0)
            continue;
        LocalCartItem copy = line;
        copy.quantity = unprintedUnits(line);
        copy.printedQuantity = 0;
        sent.append(copy);
    }
    return sent;
}

ReceiptItem slipItem(const LocalCartItem &line, int units) {
    ReceiptLineSource source{line.productName, line.price, line.notes, std::nullopt, line.tax};
    if (!line.sides.isEmpty()) {
        QList<ReceiptSide> sides;
        for (const Side &side : line.sides)
            sides.append(ReceiptSide{side.name, side.price});
        source.sides = std::move(sides);
    }
    return receiptItemOf(source, units, ReceiptLineTotal::productOnly);
}

bool sameSides(const LocalCartItem &a, const LocalCartItem &b) {
    return a.sides.size() == b.sides.size() && sideKey(a) == sideKey(b);
}

// With 4 units of which 1 is printed, a send carries 3. If the line has grown to 5 meanwhile, it
// gets min(5, 1 + 3) = 4 and one unit stays unprinted.
QList<LocalCartItem> markPrinted(const QList<LocalCartItem> &lines, const QList<LocalCartItem> &sent) {
    QList<LocalCartItem> marked = lines;
    for (LocalCartItem &line : marked) {
        const QString key = sideKey(line);
        int carried = 0;
        bool matches = false;
        for (const LocalCartItem &unit : sent) {
            if (unit.productId == line.productId && unit.sides.size() == line.sides.size() && sideKey(unit) == key) {
                matches = true;
                // Sent lines that differ only in their note are added up, and every matching line
                // is then capped at its own quantity: lines of 2 and 3 both see 5 and end at 2 and
                // 3.
                carried += unit.quantity;
            }
        }
        // A line without a match keeps its mark untouched.
        if (matches)
            line.printedQuantity = std::min(line.quantity, line.printedUnits() + carried);
    }
    return marked;
}

QList<SeatUnitsClaim::Units> claimedUnits(const QList<LocalCartItem> &lines) {
    QList<SeatUnitsClaim::Units> units;
    for (const LocalCartItem &line : lines) {
        // Both functions hold their own copy of the line, so the claims stay usable after the list
        // is gone.
        units.append(SeatUnitsClaim::Units{line.quantity, [line](const CartItem &item) { return sameLine(item, line); },
                                           [line](int count) { return slipItem(line, count); }});
    }
    return units;
}

QList<LocalCartItem> stillUnprinted(const QList<LocalCartItem> &held, QList<CartItem> cart) {
    // Counting on the cart's lines takes each unit of the cart once, for the first held line it fits.
    const QList<int> counted = SeatUnitsClaim::spread(std::move(cart), claimedUnits(held)).counted;
    QList<LocalCartItem> due;
    // counted runs parallel to held. Held 3 units against a cart line of 4 with 2 printed: 2 are
    // due.
    for (qsizetype i = 0; i < held.size(); ++i) {
        if (counted[i] <= 0)
            continue;
        LocalCartItem carried = held[i];
        carried.quantity = counted[i];
        carried.printedQuantity = 0;
        due.append(carried);
    }
    return due;
}

QList<CartItem> withPrintedUnits(QList<CartItem> cart, const QList<LocalCartItem> &printed) {
    // The same count as in stillUnprinted, but taking the marked lines instead of the numbers, so
    // the units that one finds are the ones marked here on the same cart.
    return SeatUnitsClaim::spread(std::move(cart), claimedUnits(printed)).lines;
}

QList<CartItem> markingItems(const QList<LocalCartItem> &lines) {
    QList<CartItem> items;
    for (const LocalCartItem &line : lines) {
        CartItem item = line.toCartItem();
        // Set after the conversion, so the item carries the line's own accepted units.
        item.acceptedQuantity = line.acceptedQuantity;
        items.append(item);
    }
    return items;
}

} // namespace KitchenSendRules
