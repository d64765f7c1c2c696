/*
 * Turns cart lines, sides and pending cancellations into the counts, groups and texts of a cart
 * row. The functions share no state and need no order of calls; sideAmountText drops the sign that
 * sideSign gives.
 */
#include "features/order/cart_panel_rules.h"

#include "core/models/order_output_mode.h"
#include "core/utils/currency_text.h"

#include <algorithm>
#include <cmath>

namespace CartPanelRules {

bool isMonitorEnabled(bool hasBranch, const POSSettings *settings) {
    return hasBranch && OrderOutputMode::showsMonitor(settings);
}

int newItemsCount(const LocalCartItem &line, bool monitorEnabled, bool acceptedByKitchen) {
    int count = 0;
    if (monitorEnabled)
        count = acceptedByKitchen ? 0 : line.quantity - line.acceptedQuantity.value_or(0);
    else
        count = line.quantity - line.printedUnits();
    // More units can be marked than the line holds: quantity 2 with 3 printed gives -1, which
    // becomes 0. The inner max keeps the upper bound from falling below 0, because std::clamp is
    // undefined with reversed bounds.
    return std::clamp(count, 0, std::max(line.quantity, 0));
}

QString newItemsLabel(int count) {
    if (count <= 0)
        return {};
    return count == 1 ? QStringLiteral("neu") : QStringLiteral("%1 neu").arg(count);
}

int pendingCancellationCount(const QList<PendingCancellation> &pending, const QString &productId) {
    int count = 0;
    for (const PendingCancellation &entry : pending) {
        if (entry.item.productId == productId)
            count += entry.quantity;
    }
    return count;
}

QList<SideGroupRows> groupSides(const QList<Side> &sides) {
    QList<SideGroupRows> groups;
    for (const Side &side : sides) {
        const QString name = side.groupName.value_or(QString());
        // Searches the groups found so far, so sides of one group are joined even when others
        // stand between them.
        auto group = std::find_if(groups.begin(), groups.end(), [&name](const SideGroupRows &g) { return g.heading == name; });
        if (group == groups.end())
            groups.append(SideGroupRows{name, {side}});
        else
            group->sides.append(side);
    }
    return groups;
}

QString sideSign(double price) { return price >= 0 ? QStringLiteral("+") : QStringLiteral("-"); }

QString sideAmountText(double price) {
    if (price == 0)
        return {};
    return QStringLiteral("€") + formatAmount(std::fabs(price));
}

} // namespace CartPanelRules
