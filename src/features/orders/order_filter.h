#pragma once

#include "core/models/order.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class Clock;

// The chips of the order history, in the order they stand: "Alle", "Heute", "Bezahlt",
// "Storniert".
enum class OrderFilter { all, today, paid, canceled };

namespace OrderFilters {
const QList<OrderFilter> &chips();
QString label(OrderFilter filter);
// The name QML uses for a chip: "all", "today", "paid", "canceled".
QString name(OrderFilter filter);
std::optional<OrderFilter> fromName(const QString &name);
} // namespace OrderFilters

// A loaded order list. Shared, so that "the same list" can be told by identity.
using OrderList = std::shared_ptr<const QList<Order>>;

// The orders the history shows for a chip and a search text, in the order of the reply.
// "Heute" keeps the orders whose creation falls on the local calendar day of `now`; an order
// whose time cannot be read is on no day. A non-empty query is lower-cased (not trimmed) and must
// be part of the full invoice number, the seat, the section or the staff name, each lower-cased.
QList<Order> filterOrders(const QList<Order> &orders, OrderFilter filter, const QString &query, const QDateTime &now);

// filterOrders with a memory of its last call: the same list object with the same chip and
// search text gives the last result again without filtering (and without reading the clock), so
// rebuilds that change none of them cost nothing.
class OrderListFilter {
public:
    OrderList filter(const OrderList &source, OrderFilter filter, const QString &query, const Clock &clock);
    // How often the list was actually filtered (tests and benchmarks).
    int filterRuns() const { return _filterRuns; }

private:
    OrderList _cachedSource;
    OrderFilter _cachedFilter = OrderFilter::all;
    QString _cachedQuery;
    OrderList _cachedResult;
    int _filterRuns = 0;
};
