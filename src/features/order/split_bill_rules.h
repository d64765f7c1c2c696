#pragma once

#include "core/utils/json.h"
#include "features/order/local_cart_item.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// The units of cart lines picked for a split part: line position (index into the cart's lines)
// to units, in the order the entries were made. No entry holds 0: taking back the last unit of a
// line removes its entry, and picking that line again puts it at the end.
class SplitSelection {
public:
    using Entry = QPair<int, int>; // position, units

    const QList<Entry> &entries() const { return _entries; }
    bool isEmpty() const { return _entries.isEmpty(); }
    int unitsAt(int position) const;
    int pickedUnits() const;

    // One more unit of the line, up to `lineQuantity`; false when none was left to pick.
    bool pick(int position, int lineQuantity);
    // One unit of the line back; false when it had none picked.
    bool takeBack(int position);

    // "{0: 1, 2: 3}", as the console shows the quantities of a move.
    QString text() const;

    bool operator==(const SplitSelection &) const = default;

private:
    QList<Entry> _entries;
};

// The split bill's figures and what its two paths hand on, as pure functions of the cart's lines
// and the selection.
namespace SplitBillRules {

// Below this window width the dialog shows its two lists as tabs over the whole width.
inline constexpr double narrowBelowWidth = 600;

// A line's price with its sides, per unit (its total divided by its quantity).
double unitPrice(const LocalCartItem &line);

struct Figures {
    double splitAmount = 0;     // the picked units
    double remainingAmount = 0; // every unit not picked
    int remainingUnits = 0;
    int pickedUnits = 0;
};
Figures figures(const QList<LocalCartItem> &lines, const SplitSelection &selection);

// "Bezahlen" needs a pick; "Umbuchen" also needs a unit that stays at the seat.
bool canPay(const SplitSelection &selection);
bool canMove(const QList<LocalCartItem> &lines, const SplitSelection &selection);

// "<count>x á €<unit price>"
QString countText(int count, double unitPrice);
// "+ Pommes, + Salat"; empty for a line without sides.
QString sidesText(const LocalCartItem &line);

// "split_cart_<branch as the route gives it>_<seat key>"; the seat key is the checkout route's
// (PayRoadRules::checkoutSegments), so the checkout finds the record under its own route.
QString recordKey(const QString &branchId, const QString &seatKey);

// The parked split part for the checkout: {"cartId", "items"}, each item {"productId", "name",
// "price", "quantity", "printedQuantity", "tax", "selectedSides", "notes"}, in selection order.
// Positions outside the lines are left out.
QByteArray recordText(const std::optional<QString> &cartId, const QList<LocalCartItem> &lines,
                      const SplitSelection &selection);

// The "splitItems" of a move, one per selection entry inside the lines, in selection order: each
// {"productId", "productName", "quantity", "price", "tax", "printedQuantity"}, with "notes" when
// the line has some and "sides" (id, name and price) when it has any. Each carries the picked
// units and as many printed ones as the line had (at most the picked units); never the line's
// time or deposit marks.
Json movedItems(const QList<LocalCartItem> &lines, const SplitSelection &selection);
// The units those items carry.
int movedUnits(const QList<LocalCartItem> &lines, const SplitSelection &selection);

// The cart after a move, in cart order: a line with units picked keeps the rest (none left: it
// goes) as a fresh line without accepted units, keeping its deposit marks; its printed units are
// those the moved part did not take, at most the rest. Lines without picks stay as they are. The
// moved lines reach the other seat without deposit marks.
QList<LocalCartItem> linesAfterMove(const QList<LocalCartItem> &lines, const SplitSelection &selection);

} // namespace SplitBillRules
