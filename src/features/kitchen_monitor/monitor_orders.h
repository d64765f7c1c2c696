#pragma once

#include "core/models/cart.h"
#include "features/kitchen_monitor/monitor_filter.h"

#include <QList>
#include <QSet>
#include <QString>

// What the kitchen monitor shows of the branch's open carts. A line is pending while the kitchen
// has accepted fewer units than it holds; a line at exactly 20 % VAT belongs to the bar, every
// other line to the kitchen.
namespace MonitorOrders {

int pendingUnits(const CartItem &line);
bool isBarLine(const CartItem &line);
bool hasPendingLine(const Cart &cart);
bool matchesFilter(const Cart &cart, MonitorFilter filter);

// Sent ("checkout") carts with a pending line of the filter's kind that are not being completed.
bool isShown(const Cart &cart, MonitorFilter filter, const QSet<QString> &completing);
// The shown carts, oldest first (createdAt compared as text).
QList<Cart> shownCarts(const QList<Cart> &carts, MonitorFilter filter, const QSet<QString> &completing);
int countByFilter(const QList<Cart> &carts, MonitorFilter filter, const QSet<QString> &completing);

// "<cart id>:<product id>:<pending units>" for every pending line of the carts. A key that was
// not there before means new units for the kitchen.
QSet<QString> pendingKeys(const QList<Cart> &carts);

// Drops the ids of carts that are gone or have pending lines again (new or unfinished units);
// carts with nothing pending stay hidden.
QSet<QString> settleCompleting(const QSet<QString> &completing, const QList<Cart> &carts);

// Columns of the order grid for the available width.
int columnsForWidth(double width);

} // namespace MonitorOrders
