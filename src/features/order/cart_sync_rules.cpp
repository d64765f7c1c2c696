/*
 * Reduces the screen's lines and the backend's lines to text keys through one shared function, so
 * two carts can be compared as plain strings. Where the keys agree the printed counts may still
 * differ, and a pairing pass carries the higher ones over to the local lines. Two further
 * functions judge from timestamps whether a save is still recent, and from two client lists whom
 * to name as newly arrived. Nothing here keeps state between calls.
 */
#include "features/order/cart_sync_rules.h"

#include <algorithm>

namespace {

struct KeyLine {
    QString productId;
    int quantity = 0;
    QStringList sideIds;
};

// Lines of the same product are not ordered further: p1 with 1 and then 2 units gives
// "p1:1:|p1:2:", the reverse order gives another key.
QString joinKey(QList<KeyLine> lines) {
    // A stable sort: lines of one product keep their order, so equal carts give equal keys.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const KeyLine &a, const KeyLine &b) { return a.productId < b.productId; });
    QStringList parts;
    parts.reserve(lines.size());
    for (KeyLine &line : lines) {
        // Sides chosen in another order must not change the key: s9,s1 and s1,s9 both become
        // "s1,s9".
        std::sort(line.sideIds.begin(), line.sideIds.end());
        parts.append(line.productId + QLatin1Char(':') + QString::number(line.quantity) + QLatin1Char(':') +
                     line.sideIds.join(QLatin1Char(',')));
    }
    return parts.join(QLatin1Char('|'));
}

} // namespace

namespace CartSyncRules {

QString cartItemsKey(const QList<LocalCartItem> &lines) {
    QList<KeyLine> keys;
    for (const LocalCartItem &line : lines) {
        KeyLine key{line.productId, line.quantity, {}};
        for (const Side &side : line.sides)
            key.sideIds.append(side.id);
        keys.append(std::move(key));
    }
    return joinKey(std::move(keys));
}

QString remoteCartItemsKey(const QList<CartItem> &lines) {
    QList<KeyLine> keys;
    for (const CartItem &line : lines) {
        KeyLine key{line.productId, line.quantity, {}};
        // A backend line without a side list counts as one with no sides, which matches a local
        // line whose list is empty.
        for (const CartItemSide &side : line.sides.value_or(QList<CartItemSide>()))
            key.sideIds.append(side.id);
        keys.append(std::move(key));
    }
    return joinKey(std::move(keys));
}

QList<LocalCartItem> withRemotePrintedUnits(QList<LocalCartItem> lines, const QList<CartItem> &remote) {
    // Marks backend lines already used, so two identical local lines take their counts from two
    // different backend lines.
    QList<bool> paired(remote.size(), false);
    for (LocalCartItem &line : lines) {
        QStringList sideIds;
        for (const Side &side : line.sides)
            sideIds.append(side.id);
        std::sort(sideIds.begin(), sideIds.end());
        for (qsizetype i = 0; i < remote.size(); ++i) {
            const CartItem &twin = remote.at(i);
            if (paired.at(i) || twin.productId != line.productId || twin.quantity != line.quantity)
                continue;
            QStringList twinSideIds;
            for (const CartItemSide &side : twin.sides.value_or(QList<CartItemSide>()))
                twinSideIds.append(side.id);
            std::sort(twinSideIds.begin(), twinSideIds.end());
            if (twinSideIds != sideIds)
                continue;
            paired[i] = true;
            // With quantity 3 and 1 unit printed locally, a backend count of 2 gives 2 and a count
            // of 5 is cut to 3.
            const int counted = std::min(twin.printedQuantity.value_or(0), line.quantity);
            if (counted > line.printedUnits())
                line.printedQuantity = counted;
            break;
        }
    }
    return lines;
}

std::optional<qint64> heldAfterSave(const std::optional<QDateTime> &lastSaveTime, const QDateTime &now) {
    if (!lastSaveTime)
        return std::nullopt;
    const qint64 elapsedMs = lastSaveTime->msecsTo(now);
    // Whole seconds are compared: 2999 ms divides to 2 and still holds, 3000 ms divides to 3 and
    // does not.
    if (elapsedMs / 1000 >= saveHoldSeconds)
        return std::nullopt;
    return elapsedMs;
}

std::optional<SeatPresenceClient> announcedNewcomer(const QList<SeatPresenceClient> &previous,
                                                    const QList<SeatPresenceClient> &current) {
    // Only growth counts: when one client leaves as another joins, the sizes are equal and nobody
    // is named.
    if (previous.isEmpty() || current.size() <= previous.size())
        return std::nullopt;
    for (const SeatPresenceClient &client : current) {
        const bool known = std::any_of(previous.begin(), previous.end(), [&client](const SeatPresenceClient &before) {
            return before.clientId == client.clientId;
        });
        if (!known)
            return client;
    }
    return current.first();
}

} // namespace CartSyncRules
