/*
 * Turns a cart into the values one monitor card shows. toVariant() is the way in for the screen:
 * it splits the pending lines into kitchen and bar, derives the waiting time with its text and
 * colour, and applies the filter to the two parts. The functions keep no state and take the
 * current time as an argument, so the same input gives the same card.
 */
#include "features/kitchen_monitor/monitor_card_content.h"

#include "core/utils/bidi_text.h"
#include "features/kitchen_monitor/monitor_orders.h"

#include <QStringList>
#include <QVariantList>

namespace MonitorCardContent {

namespace {

// Takes the pending units from the caller instead of the item's own quantity. Missing sides,
// modifiers or notes become empty strings.
Line lineOf(const CartItem &item, int units) {
    Line line;
    line.units = units;
    line.productName = item.productName;
    line.orderedViaQR = item.orderedViaQR.value_or(false);
    QStringList sides;
    // value_or() returns a temporary list, which the range-based for keeps alive for the whole
    // loop.
    for (const CartItemSide &side : item.sides.value_or(QList<CartItemSide>()))
        sides.append(side.name);
    line.sides = sides.join(QStringLiteral(", "));
    QStringList modifiers;
    // An added "Käse" and a removed "Zwiebel" become "+Käse, -Zwiebel".
    for (const CartItemModifier &modifier : item.modifiers.value_or(QList<CartItemModifier>()))
        modifiers.append((modifier.isAddition() ? QStringLiteral("+") : QStringLiteral("-")) + modifier.name);
    line.modifiers = modifiers.join(QStringLiteral(", "));
    line.notes = item.notes.value_or(QString());
    return line;
}

QVariantList linesVariant(const QList<Line> &lines) {
    QVariantList out;
    for (const Line &line : lines)
        out.append(QVariantMap{{QStringLiteral("units"), line.units},
                               {QStringLiteral("productName"), withoutBidiControls(line.productName)},
                               {QStringLiteral("orderedViaQR"), line.orderedViaQR},
                               {QStringLiteral("sides"), withoutBidiControls(line.sides)},
                               {QStringLiteral("modifiers"), withoutBidiControls(line.modifiers)},
                               {QStringLiteral("notes"), withoutBidiControls(line.notes)}});
    return out;
}

} // namespace

// A line without pending units is left out, so both parts can be empty. Each remaining line goes
// into exactly one part.
Parts categorizeItems(const Cart &cart) {
    Parts parts;
    for (const CartItem &item : cart.items) {
        const int units = MonitorOrders::pendingUnits(item);
        if (units <= 0)
            continue;
        (MonitorOrders::isBarLine(item) ? parts.bar : parts.kitchen).append(lineOf(item, units));
    }
    return parts;
}

// 125 seconds give 2 minutes and 59 give 0. A createdAt in the future gives 0 or a negative
// number, which the text and the colour treat like a fresh order.
std::optional<qint64> waitingMinutes(const QString &createdAt, const QDateTime &now) {
    QDateTime created = QDateTime::fromString(createdAt, Qt::ISODateWithMs);
    if (!created.isValid())
        return std::nullopt;
    return created.secsTo(now) / 60; // integer division cuts towards zero
}

// 59 gives "59 Min", 60 gives "1h 0m" and 135 gives "2h 15m". Hours are not turned into days, so
// 1500 gives "25h 0m".
QString elapsedTimeText(std::optional<qint64> minutes) {
    if (!minutes)
        return QString();
    if (*minutes < 1)
        return QStringLiteral("Gerade eben");
    if (*minutes < 60)
        return QStringLiteral("%1 Min").arg(*minutes);
    return QStringLiteral("%1h %2m").arg(*minutes / 60).arg(*minutes % 60);
}

// The limits belong to the later colour: 9 is green, 10 to 19 are orange, and 20 is red. An
// unreadable time is grey and has an empty text beside it.
TimeColor timeColor(std::optional<qint64> minutes) {
    if (!minutes)
        return TimeColor::grey;
    if (*minutes < 10)
        return TimeColor::green;
    if (*minutes < 20)
        return TimeColor::orange;
    return TimeColor::red;
}

QString timeColorName(TimeColor color) {
    switch (color) {
    case TimeColor::green:
        return QStringLiteral("green");
    case TimeColor::orange:
        return QStringLiteral("orange");
    case TimeColor::red:
        return QStringLiteral("red");
    case TimeColor::grey:
        break;
    }
    return QStringLiteral("grey");
}

QString headline(const std::optional<Seat> &seat, const std::optional<QString> &sectionName) {
    QString text = seat ? seat->name : QStringLiteral("Unbekannt");
    if (sectionName)
        text += QStringLiteral(" • ") + *sectionName;
    return text;
}

// The keys must match MonitorCardModel::keys(), since the model serves and compares only those.
QVariantMap toVariant(const Cart &cart, const std::optional<Seat> &seat, const std::optional<QString> &sectionName,
                      MonitorFilter filter, const QDateTime &now) {
    const Parts parts = categorizeItems(cart);
    const std::optional<qint64> minutes = waitingMinutes(cart.createdAt, now);
    // A part shows when the filter admits it and it has lines. With the bar filter, a cart with
    // two kitchen lines and one bar line gets showKitchen false, an empty kitchen list and its one
    // bar line.
    const bool showKitchen = filter != MonitorFilter::bar && !parts.kitchen.isEmpty();
    const bool showBar = filter != MonitorFilter::kitchen && !parts.bar.isEmpty();
    return QVariantMap{{QStringLiteral("cartId"), cart.id},
                       {QStringLiteral("headline"), headline(seat, sectionName)},
                       {QStringLiteral("elapsedText"), elapsedTimeText(minutes)},
                       {QStringLiteral("timeColour"), timeColorName(timeColor(minutes))},
                       {QStringLiteral("showKitchen"), showKitchen},
                       {QStringLiteral("showBar"), showBar},
                       {QStringLiteral("kitchenLines"), showKitchen ? linesVariant(parts.kitchen) : QVariantList()},
                       {QStringLiteral("barLines"), showBar ? linesVariant(parts.bar) : QVariantList()}};
}

} // namespace MonitorCardContent
