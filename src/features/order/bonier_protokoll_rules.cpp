#include "features/order/bonier_protokoll_rules.h"

#include "core/utils/currency_text.h"

namespace BonierProtokollRules {

QList<ShownEntry> relevantEntries(const QList<BonierEntry> &entries) {
    // Carts in the order of their first entry, with their entry counts.
    QList<QString> carts;
    QHash<QString, int> counts;
    for (const BonierEntry &entry : entries) {
        if (!counts.contains(entry.cartId))
            carts.append(entry.cartId);
        ++counts[entry.cartId];
    }
    std::optional<QString> chosen;
    if (carts.size() >= 2) {
        chosen = carts.first();
        for (const QString &cart : carts) {
            if (counts.value(cart) > counts.value(*chosen))
                chosen = cart;
        }
    }
    QList<ShownEntry> shown;
    for (const BonierEntry &entry : entries) {
        // Additions, quantity changes and creations stay: a cart that was only changed since it
        // was opened would otherwise show an empty page that says nothing.
        if (!chosen || entry.cartId == *chosen)
            shown.append({entry, 0});
    }
    int next = 1;
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        if (it->entry.action == BonierAction::itemSentToKitchen)
            it->sendNumber = next++;
    }
    return shown;
}

QString seatName(const QHash<QString, QString> &names, const QString &seatId) {
    if (const auto found = names.constFind(seatId); found != names.constEnd())
        return *found;
    return seatId.section(QLatin1Char('/'), -1);
}

QString transferText(const BonierEntry &entry, const QHash<QString, QString> &names) {
    const bool isTransfer = entry.action == BonierAction::cartTransferred ||
                            entry.action == BonierAction::cartTransferredOut ||
                            entry.action == BonierAction::cartTransferredIn;
    if (!isTransfer || !entry.metadata || !entry.metadata->fromSeatId || !entry.metadata->toSeatId)
        return {};
    return seatName(names, *entry.metadata->fromSeatId) + QStringLiteral(" → ") +
           seatName(names, *entry.metadata->toSeatId);
}

QString title(const ShownEntry &shown) {
    if (shown.entry.action == BonierAction::itemSentToKitchen)
        return QStringLiteral("Bestellung #%1").arg(shown.sendNumber);
    return BonierActions::label(shown.entry.action);
}

QString lineTotalText(double price, int quantity) {
    // The app's rounding, shown with a decimal point as the log has always shown it.
    return QStringLiteral("€") + formatAmount(price * quantity).replace(QLatin1Char(','), QLatin1Char('.'));
}

} // namespace BonierProtokollRules
