/*
 * Compares the cart as the screen holds it, as it last knew it and as the seat's cart reads now,
 * so that a save loses neither a guest's units nor printed marks. Lines are matched through a
 * small identity, and pairFirst uses up each match, so that equal lines pair one to one in list
 * order. keepUnseen walks the remote lines, raising or appending to a copy of the screen's lines,
 * and leaves the printed count of a line the screen still has to printedToSave.
 * withOwnPrintedUnits pairs the same way in the other direction, while unsavedUnits drops the time
 * and compares sums.
 */
#include "features/order/unseen_cart_lines.h"

#include "features/order/cart_line_check.h"

#include <QHash>

#include <algorithm>

namespace {

// What tells one line from another across devices. Quantities and printed units change on other
// devices; the time a line was added changes only when this screen raises it.
struct UnseenLineIdentity {
    QString productId;
    QString addedAt;
    QStringList sideIds;
    bool operator==(const UnseenLineIdentity &) const = default;
};

UnseenLineIdentity identityOf(const CartItem &item) {
    // An item stored without a time takes the default one, so two such items with equal product
    // and sides share an identity.
    UnseenLineIdentity identity{item.productId, item.addedAt.value_or(LocalCartItem::defaultAddedAt), {}};
    if (item.sides) {
        for (const CartItemSide &side : *item.sides)
            identity.sideIds.append(side.id);
    }
    // Sorted, because the order in which sides were picked must not make two lines differ.
    // Repeated ids stay, so a side taken twice is not the same line as a side taken once.
    std::sort(identity.sideIds.begin(), identity.sideIds.end());
    return identity;
}

UnseenLineIdentity identityOf(const LocalCartItem &line) {
    UnseenLineIdentity identity{line.productId, line.addedAt, {}};
    for (const Side &side : line.sides)
        identity.sideIds.append(side.id);
    std::sort(identity.sideIds.begin(), identity.sideIds.end());
    return identity;
}

// The first line of `lines` with `identity` not paired yet, paired now; -1 when there is none.
template <typename Line>
qsizetype pairFirst(const QList<Line> &lines, QList<bool> &paired, const UnseenLineIdentity &identity) {
    // `paired` must be as long as `lines`, since both are read at the same index.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!paired.at(i) && identityOf(lines.at(i)) == identity) {
            paired[i] = true;
            return i;
        }
    }
    return -1;
}

} // namespace

namespace UnseenCartLines {

Merge keepUnseen(const QList<LocalCartItem> &own, const QList<CartItem> &known, const QList<CartItem> &remote,
                 const CatalogueData *catalogue) {
    Merge merge;
    merge.lines = own;
    QList<bool> knownPaired(known.size(), false);
    QList<bool> ownPaired(own.size(), false);
    QList<LocalCartItem> appended;
    for (const CartItem &item : remote) {
        const UnseenLineIdentity identity = identityOf(item);
        const qsizetype knownIndex = pairFirst(known, knownPaired, identity);
        // Both lists are paired before any branch is taken, so a remote line uses up its partners
        // even when it is then refused or skipped, and the next equal line gets the next ones.
        const qsizetype ownIndex = pairFirst(own, ownPaired, identity);
        const int knownUnits = knownIndex < 0 ? 0 : known.at(knownIndex).quantity;
        // Known 2, remote 3 and own 4 give one new unit and a line of 5. A line missing from
        // `known` counts no new units here: if the screen has it, its units are already in the
        // screen's quantity.
        const int newUnits = knownIndex < 0 ? 0 : item.quantity - knownUnits;
        const int remotePrinted = item.printedQuantity.value_or(0);

        if (ownIndex >= 0) {
            LocalCartItem raised = merge.lines.at(ownIndex);
            if (newUnits > 0)
                raised.quantity += newUnits;
            // An unknown line gives nullopt, not 0: only a known count can show that the screen
            // took printed units off.
            const std::optional<int> knownPrinted =
                knownIndex < 0 ? std::nullopt : std::optional(known.at(knownIndex).printedQuantity.value_or(0));
            const int printed = printedToSave(raised.quantity, raised.printedUnits(), remotePrinted, knownPrinted);
            if (printed != raised.printedUnits())
                raised.printedQuantity = printed;
            // `raised` is a copy, so a refused line stays in the merge exactly as the screen had
            // it.
            if (!CartLineCheck::isBookable(raised)) {
                merge.refusedNames.append(item.productName);
                continue;
            }
            merge.keptUnits += raised.quantity - merge.lines.at(ownIndex).quantity;
            merge.lines[ownIndex] = raised;
            continue;
        }
        LocalCartItem line = LocalCartItem::fromCartItem(item, catalogue);
        if (knownIndex >= 0) {
            // The screen removed or changed this line; only units it has never seen come back.
            if (newUnits <= 0)
                continue;
            // Known 2 units with 1 printed and remote 5 with 3 printed bring back 3 units, 2 of
            // them printed. A printed count that fell gives 0.
            const int printedSince = remotePrinted - known.at(knownIndex).printedQuantity.value_or(0);
            line.quantity = newUnits;
            line.printedQuantity = std::clamp(printedSince, 0, newUnits);
        }
        if (!CartLineCheck::isBookable(line)) {
            merge.refusedNames.append(item.productName);
            continue;
        }
        merge.keptUnits += line.quantity;
        appended.append(line);
    }
    merge.lines.append(appended);
    return merge;
}

int printedToSave(int quantity, int own, int remote, std::optional<int> known) {
    // With own 1, known 2 and remote 3 the result is 2: the screen's one and the one printed
    // since. The larger of both would be 3 and bring back the unit taken off.
    const int counted = known && own < *known ? own + std::max(0, remote - *known) : std::max(own, remote);
    return std::clamp(counted, 0, std::max(0, quantity));
}

QList<CartItem> withOwnPrintedUnits(QList<CartItem> remote, const QList<LocalCartItem> &own) {
    QList<bool> ownPaired(own.size(), false);
    for (CartItem &item : remote) {
        const qsizetype ownIndex = pairFirst(own, ownPaired, identityOf(item));
        if (ownIndex < 0)
            continue;
        const int printed = std::min(item.quantity, own.at(ownIndex).printedUnits());
        // Counts are only raised here; a higher remote count stays.
        if (printed > item.printedQuantity.value_or(0))
            item.printedQuantity = printed;
    }
    return remote;
}

QStringList unsavedUnits(const QList<LocalCartItem> &own, const QList<CartItem> &known) {
    // Raising a line gives it a new time, so lines are compared by product and sides only.
    const auto productKey = [](const UnseenLineIdentity &identity) {
        return identity.productId + QLatin1Char('|') + identity.sideIds.join(QLatin1Char(','));
    };
    // Units are summed per key before comparing, so units spread over several lines count
    // together: known 2 against own lines of 2 and 1 leaves "1x".
    QHash<QString, int> knownUnits;
    for (const CartItem &item : known)
        knownUnits[productKey(identityOf(item))] += item.quantity;
    // QHash iterates in no fixed order, so the keys are also listed as they first appear.
    QStringList order;
    QHash<QString, int> ownUnits;
    QHash<QString, QString> names;
    for (const LocalCartItem &line : own) {
        const QString key = productKey(identityOf(line));
        if (!ownUnits.contains(key)) {
            order.append(key);
            names.insert(key, line.productName);
        }
        ownUnits[key] += line.quantity;
    }
    QStringList unsaved;
    for (const QString &key : std::as_const(order)) {
        const int units = ownUnits.value(key) - knownUnits.value(key);
        if (units > 0)
            unsaved.append(QStringLiteral("%1x %2").arg(units).arg(names.value(key)));
    }
    return unsaved;
}

} // namespace UnseenCartLines
