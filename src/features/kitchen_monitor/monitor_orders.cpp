/*
 * Decides which open carts the kitchen monitor shows, in what order and in how many columns. The
 * functions work only on what is passed in and keep no state, so the caller holds the set of carts
 * being completed and hands it back each time. The list and the count both go through isShown and
 * therefore agree for the same arguments. pendingUnits is the base of the filter match, the change
 * keys and the settling of completed carts.
 */
#include "features/kitchen_monitor/monitor_orders.h"

#include <algorithm>

// The switch has no default, so a compiler can warn when a new filter is not handled. `all` leaves
// the switch and shares the final return.
QString monitorFilterName(MonitorFilter filter) {
    switch (filter) {
    case MonitorFilter::kitchen:
        return QStringLiteral("kitchen");
    case MonitorFilter::bar:
        return QStringLiteral("bar");
    case MonitorFilter::all:
        break;
    }
    return QStringLiteral("all");
}

// Searches the names made by monitorFilterName, so both directions use the same spelling. The
// match is exact: "Bar" gives nullopt. A new filter must also be added to this list, or its name
// is not recognised.
std::optional<MonitorFilter> monitorFilterFromName(const QString &name) {
    for (MonitorFilter filter : {MonitorFilter::all, MonitorFilter::kitchen, MonitorFilter::bar}) {
        if (monitorFilterName(filter) == name)
            return filter;
    }
    return std::nullopt;
}

namespace MonitorOrders {

// A missing accepted count is taken as 0; 3 units with 1 accepted leave 2. The result is negative
// if more was accepted than the line holds, which is why callers test for > 0.
int pendingUnits(const CartItem &line) { return line.quantity - line.acceptedQuantity.value_or(0); }

bool isBarLine(const CartItem &line) { return line.tax == 20.0; }

bool hasPendingLine(const Cart &cart) {
    return std::any_of(cart.items.cbegin(), cart.items.cend(),
                       [](const CartItem &line) { return pendingUnits(line) > 0; });
}

bool matchesFilter(const Cart &cart, MonitorFilter filter) {
    // Both tests must hold for the same line: an accepted bar line next to a pending kitchen line
    // does not make the cart match `bar`.
    return std::any_of(cart.items.cbegin(), cart.items.cend(), [filter](const CartItem &line) {
        if (pendingUnits(line) <= 0)
            return false;
        switch (filter) {
        case MonitorFilter::kitchen:
            return !isBarLine(line);
        case MonitorFilter::bar:
            return isBarLine(line);
        case MonitorFilter::all:
            break;
        }
        return true;
    });
}

bool isShown(const Cart &cart, MonitorFilter filter, const QSet<QString> &completing) {
    return !completing.contains(cart.id) && cart.status == QStringLiteral("checkout") && !cart.items.isEmpty() &&
           matchesFilter(cart, filter);
}

QList<Cart> shownCarts(const QList<Cart> &carts, MonitorFilter filter, const QSet<QString> &completing) {
    QList<Cart> shown;
    for (const Cart &cart : carts) {
        if (isShown(cart, filter, completing))
            shown.append(cart);
    }
    // The sort is stable, so carts with equal createdAt keep their incoming order. Text order is
    // time order only while the values share one format and time zone.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Cart &a, const Cart &b) { return a.createdAt < b.createdAt; });
    return shown;
}

int countByFilter(const QList<Cart> &carts, MonitorFilter filter, const QSet<QString> &completing) {
    return int(std::count_if(carts.cbegin(), carts.cend(),
                             [&](const Cart &cart) { return isShown(cart, filter, completing); }));
}

QSet<QString> pendingKeys(const QList<Cart> &carts) {
    QSet<QString> keys;
    for (const Cart &cart : carts) {
        for (const CartItem &line : cart.items) {
            const int units = pendingUnits(line);
            // The count is part of the key, so a line that grows from 2 to 3 pending units turns
            // "c1:p7:2" into "c1:p7:3", which a comparison with the earlier set finds as new.
            if (units > 0)
                keys.insert(cart.id + QLatin1Char(':') + line.productId + QLatin1Char(':') + QString::number(units));
        }
    }
    return keys;
}

// Walks the carts and not the ids, so the id of a cart that is gone drops out by itself. Once an
// id is dropped, isShown no longer hides that cart.
QSet<QString> settleCompleting(const QSet<QString> &completing, const QList<Cart> &carts) {
    QSet<QString> kept;
    for (const Cart &cart : carts) {
        if (completing.contains(cart.id) && !hasPendingLine(cart))
            kept.insert(cart.id);
    }
    return kept;
}

// Tested from the widest limit down, each limit included: 1100 gives 4 columns, 1099 gives 3.
// Anything under 500, even 0, gives 1, so the grid never has zero columns.
int columnsForWidth(double width) {
    if (width >= 1400)
        return 5;
    if (width >= 1100)
        return 4;
    if (width >= 800)
        return 3;
    if (width >= 500)
        return 2;
    return 1;
}

} // namespace MonitorOrders
