/*
 * Counts which units of which cart line are split off, and derives from that the totals, the
 * record, the moved items and the lines that stay. The selection knows lines only by their
 * position, so each function here must get the same list the units were picked from. Money is
 * summed per unit with its sides, and printed units go to the split part first, which the moved
 * items and the remaining lines must both follow to agree.
 */
#include "features/order/split_bill_rules.h"

#include "core/utils/currency_text.h"
#include "core/utils/json.h"

#include <QStringList>
#include <algorithm>

// A position without an entry counts as 0, so callers can subtract the result without asking
// first.
int SplitSelection::unitsAt(int position) const {
    for (const Entry &entry : _entries) {
        if (entry.first == position)
            return entry.second;
    }
    return 0;
}

int SplitSelection::pickedUnits() const {
    int units = 0;
    for (const Entry &entry : _entries)
        units += entry.second;
    return units;
}

bool SplitSelection::pick(int position, int lineQuantity) {
    for (Entry &entry : _entries) {
        if (entry.first != position)
            continue;
        // The line's quantity is the ceiling; false tells the caller that nothing changed.
        if (entry.second >= lineQuantity)
            return false;
        ++entry.second;
        return true;
    }
    // Without this, a line with no units would get an entry of 1.
    if (lineQuantity <= 0)
        return false;
    _entries.append({position, 1});
    return true;
}

bool SplitSelection::takeBack(int position) {
    for (qsizetype i = 0; i < _entries.size(); ++i) {
        if (_entries[i].first != position)
            continue;
        // An entry that reaches 0 is removed, so none stays with zero units; picking that line
        // again appends it at the end of the selection order.
        if (--_entries[i].second == 0)
            _entries.removeAt(i);
        return true;
    }
    return false;
}

QString SplitSelection::text() const {
    QStringList parts;
    for (const Entry &entry : _entries)
        parts.append(QStringLiteral("%1: %2").arg(entry.first).arg(entry.second));
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

namespace SplitBillRules {

namespace {
bool inside(const QList<LocalCartItem> &lines, int position) { return position >= 0 && position < lines.size(); }

// `each(line, units, printedUnits)` for every selection entry inside the lines, in selection
// order: the picked units, and as many printed ones as the line had (at most the picked units).
template <typename Each>
void forEachPicked(const QList<LocalCartItem> &lines, const SplitSelection &selection, Each each) {
    // Entries outside the lines are skipped. Of a line with 3 printed units, picking 2 hands on 2
    // as printed and picking 4 hands on 3.
    for (const SplitSelection::Entry &entry : selection.entries()) {
        if (inside(lines, entry.first))
            each(lines[entry.first], entry.second, std::min(entry.second, lines[entry.first].printedUnits()));
    }
}

// Sides as both paths hand them on: id, name and price.
Json sidesJson(const QList<Side> &sides) {
    Json out = Json::array();
    for (const Side &side : sides) {
        Json s = Json::object();
        s["id"] = toJson(side.id);
        s["name"] = toJson(side.name);
        s["price"] = side.price;
        out.push_back(std::move(s));
    }
    return out;
}
} // namespace

// A line at 10.00 with a side at 1.50 costs 11.50 per unit; the side is charged for every unit of
// the line.
double unitPrice(const LocalCartItem &line) {
    double unit = line.price;
    for (const Side &side : line.sides)
        unit += side.price;
    return unit;
}

// Walks all lines, so unpicked ones count fully towards the remaining side. Two of 3 units at
// 11.50 give 23.00 split and 11.50 remaining.
Figures figures(const QList<LocalCartItem> &lines, const SplitSelection &selection) {
    Figures result;
    for (int position = 0; position < lines.size(); ++position) {
        const LocalCartItem &line = lines[position];
        const int picked = selection.unitsAt(position);
        result.splitAmount += unitPrice(line) * picked;
        result.remainingAmount += unitPrice(line) * (line.quantity - picked);
        result.remainingUnits += line.quantity - picked;
    }
    result.pickedUnits = selection.pickedUnits();
    return result;
}

bool canPay(const SplitSelection &selection) { return !selection.isEmpty(); }

// Picking every unit of every line leaves 0 remaining units and rules out a move, though it can
// still be paid.
bool canMove(const QList<LocalCartItem> &lines, const SplitSelection &selection) {
    return !selection.isEmpty() && figures(lines, selection).remainingUnits > 0;
}

QString countText(int count, double unitPrice) {
    return QString::number(count) + QStringLiteral("x á ") + formatCurrency(unitPrice);
}

// Two sides read "+ A, + B"; a line without sides gives an empty text.
QString sidesText(const LocalCartItem &line) {
    QStringList names;
    for (const Side &side : line.sides)
        names.append(QStringLiteral("+ ") + side.name);
    return names.join(QStringLiteral(", "));
}

// Branch "b1" and seat "s2" give "split_cart_b1_s2", so each seat of a branch has its own key.
QString recordKey(const QString &branchId, const QString &seatKey) {
    return QStringLiteral("split_cart_") + branchId + QLatin1Char('_') + seatKey;
}

QByteArray recordText(const std::optional<QString> &cartId, const QList<LocalCartItem> &lines,
                      const SplitSelection &selection) {
    Json items = Json::array();
    forEachPicked(lines, selection, [&items](const LocalCartItem &line, int units, int printed) {
        Json item = Json::object();
        item["productId"] = toJson(line.productId);
        item["name"] = toJson(line.productName);
        // The price without sides, which carry their own below; storing unitPrice here would count
        // them twice.
        item["price"] = line.price;
        item["quantity"] = units;
        item["printedQuantity"] = printed;
        item["tax"] = line.tax;
        item["selectedSides"] = sidesJson(line.sides);
        item["notes"] = toJson(line.notes);
        items.push_back(std::move(item));
    });
    Json record = Json::object();
    record["cartId"] = toJson(cartId);
    record["items"] = std::move(items);
    return JsonText::dump(record);
}

// Key names differ from those of recordText ("productName" and "sides" here, "name" and
// "selectedSides" there), and empty notes or sides are left out instead of written.
Json movedItems(const QList<LocalCartItem> &lines, const SplitSelection &selection) {
    Json moved = Json::array();
    forEachPicked(lines, selection, [&moved](const LocalCartItem &line, int units, int printed) {
        Json item = Json::object();
        item["productId"] = toJson(line.productId);
        item["productName"] = toJson(line.productName);
        item["quantity"] = units;
        item["price"] = line.price;
        item["tax"] = line.tax;
        item["printedQuantity"] = printed;
        if (line.notes && !line.notes->isEmpty())
            item["notes"] = toJson(*line.notes);
        if (!line.sides.isEmpty())
            item["sides"] = sidesJson(line.sides);
        moved.push_back(std::move(item));
    });
    return moved;
}

// Counts the same entries that movedItems writes, so the number fits that list.
int movedUnits(const QList<LocalCartItem> &lines, const SplitSelection &selection) {
    int units = 0;
    forEachPicked(lines, selection, [&units](const LocalCartItem &, int picked, int) { units += picked; });
    return units;
}

QList<LocalCartItem> linesAfterMove(const QList<LocalCartItem> &lines, const SplitSelection &selection) {
    QList<LocalCartItem> after;
    for (int position = 0; position < lines.size(); ++position) {
        const LocalCartItem &line = lines[position];
        const int picked = selection.unitsAt(position);
        if (picked == 0) {
            after.append(line);
            continue;
        }
        const int rest = line.quantity - picked;
        // A fully picked line disappears and later ones move up, so the selection's positions no
        // longer fit the returned list. Past this point rest is at least 1, which the clamp below
        // needs as a valid upper bound.
        if (rest <= 0)
            continue;
        // Printed units the moved part took along are no longer here: counting them again would
        // mark units as printed that no kitchen slip ever showed.
        const int printedMoved = std::min(picked, line.printedUnits());
        // A fresh line of the same product, time and sides; the bottles that stay keep their deposit
        // following them. None of its units has been accepted by the kitchen yet.
        LocalCartItem kept = line;
        kept.acceptedQuantity.reset();
        kept.quantity = rest;
        // Of 5 units with 3 printed, moving 2 takes 2 printed along and leaves 3 units with 1
        // printed; moving 4 takes all 3 and leaves 1 unprinted.
        kept.printedQuantity = std::clamp(line.printedUnits() - printedMoved, 0, rest);
        after.append(std::move(kept));
    }
    return after;
}

} // namespace SplitBillRules
