/*
 * Tests cart lines against the quantity and price limits and words the German messages for those
 * that fail. Both list functions rest on the same single-line test, one splitting a list and the
 * other stopping at the first failure. The raw names collected by the split are cleaned and
 * shortened only when a message is built.
 */
#include "features/order/cart_line_check.h"

#include "core/utils/bidi_text.h"
#include "core/utils/money.h"
#include "core/utils/plausible_amounts.h"

namespace CartLineCheck {

bool isBookable(const LocalCartItem &line) {
    if (!PlausibleAmounts::isQuantity(line.quantity) || !PlausibleAmounts::isUnitPrice(line.price))
        return false;
    double unit = line.price;
    for (const Side &side : line.sides) {
        if (!PlausibleAmounts::isUnitPrice(side.price))
            return false;
        unit += side.price;
    }
    // The sum is tested too, because a price and sides that each pass can together exceed the
    // limit.
    return PlausibleAmounts::isUnitPrice(unit);
}

Sifted sift(QList<LocalCartItem> lines) {
    Sifted sifted;
    sifted.kept.reserve(lines.size());
    for (LocalCartItem &line : lines) {
        if (isBookable(line))
            sifted.kept.append(std::move(line));
        else
            sifted.refusedNames.append(line.productName);
    }
    return sifted;
}

qsizetype firstUnbookable(const QList<LocalCartItem> &lines) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!isBookable(lines.at(i)))
            return i;
    }
    return -1;
}

QString messageName(const QString &name) {
    constexpr qsizetype limit = 40;
    // Controls go first so they don't use up the limit; a 41-character name becomes 39 characters
    // plus the ellipsis, 40 in all.
    const QString shown = withoutBidiControls(name);
    return QStringLiteral("„") + (shown.size() <= limit ? shown : shown.left(limit - 1) + QStringLiteral("…")) +
           QStringLiteral("“");
}

QString refusedStoredLinesText(const QStringList &names) {
    // A cart full of broken lines still gives a message that fits the screen.
    constexpr qsizetype namedAtMost = 3;
    QStringList shown;
    for (qsizetype i = 0; i < names.size() && i < namedAtMost; ++i)
        shown.append(messageName(names.at(i)));
    // Five names give three in quotes and "2 weitere".
    if (names.size() > namedAtMost)
        shown.append(QStringLiteral("%1 weitere").arg(names.size() - namedAtMost));
    return QStringLiteral("Nicht übernommen (ungültige Menge oder ungültiger Preis): %1. "
                          "Bitte die Bestellung prüfen und neu bonieren.")
        .arg(shown.join(QStringLiteral(", ")));
}

QString refusedPickText(const QString &name) {
    // The three-argument arg() fills all places in one pass, so a "%2" inside a product name stays
    // as text.
    return QStringLiteral("%1 kann nicht gebucht werden: höchstens %2 Stück und %3 je Stück.")
        .arg(messageName(name), QString::number(PlausibleAmounts::maxQuantity),
             Money::formatEuro(PlausibleAmounts::unitPriceLimit - 0.01));
}

} // namespace CartLineCheck
