/*
 * Narrows a loaded order list to a chip and a search text, and maps the chips to their labels and
 * names. OrderListFilter::filter answers a repeated call from its memory and otherwise runs
 * filterOrders, which tests each order against the chip first and the search text second. The
 * day's limits and the lower-cased query are worked out once, ahead of that loop.
 */
#include "features/orders/order_filter.h"

#include "core/utils/clock.h"

namespace OrderFilters {

const QList<OrderFilter> &chips() {
    static const QList<OrderFilter> list{OrderFilter::all, OrderFilter::today, OrderFilter::paid, OrderFilter::canceled};
    return list;
}

QString label(OrderFilter filter) {
    switch (filter) {
    case OrderFilter::all:
        return QStringLiteral("Alle");
    case OrderFilter::today:
        return QStringLiteral("Heute");
    case OrderFilter::paid:
        return QStringLiteral("Bezahlt");
    case OrderFilter::canceled:
        break;
    }
    return QStringLiteral("Storniert");
}

QString name(OrderFilter filter) {
    switch (filter) {
    case OrderFilter::all:
        return QStringLiteral("all");
    case OrderFilter::today:
        return QStringLiteral("today");
    case OrderFilter::paid:
        return QStringLiteral("paid");
    case OrderFilter::canceled:
        break;
    }
    return QStringLiteral("canceled");
}

// Searches the list from chips(), so a chip missing there is not found even if name() knows it.
// The match is case-sensitive: "today" is found, "Today" gives none.
std::optional<OrderFilter> fromName(const QString &text) {
    for (OrderFilter filter : chips()) {
        if (name(filter) == text)
            return filter;
    }
    return std::nullopt;
}

} // namespace OrderFilters

namespace {

// Today's local calendar day as a span of instants. Comparing instants is the same as comparing
// local days, and spares every order its conversion to local time.
struct Day {
    qint64 startMs;
    qint64 endMs;
};

Day localDayOf(const QDateTime &now) {
    const QDate today = now.toLocalTime().date();
    // The end is the start of the next calendar day, not 24 hours later, because a day on which
    // the clocks change can last 23 or 25 hours.
    return {today.startOfDay().toMSecsSinceEpoch(), today.addDays(1).startOfDay().toMSecsSinceEpoch()};
}

bool isOnDay(const Order &order, const Day &day) {
    // An unreadable time would throw in Order::createdAtDate: such an order is on no day, and the
    // rest of the list still shows.
    const QDateTime created = QDateTime::fromString(order.createdAt, Qt::ISODateWithMs);
    if (!created.isValid())
        return false;
    const qint64 ms = created.toMSecsSinceEpoch();
    // The end is exclusive: an order created exactly at the next midnight belongs to the next day
    // alone.
    return ms >= day.startMs && ms < day.endMs;
}

// Expects the query already lower-cased; only the order's fields are lower-cased here.
bool matchesQuery(const Order &order, const QString &lowerQuery) {
    return order.fullInvoiceNumber().toLower().contains(lowerQuery) || order.seatName.toLower().contains(lowerQuery) ||
           order.sectionName.toLower().contains(lowerQuery) || order.staffName.toLower().contains(lowerQuery);
}

} // namespace

QList<Order> filterOrders(const QList<Order> &orders, OrderFilter filter, const QString &query, const QDateTime &now) {
    // The empty span is a filler for the other chips, which do not read it.
    const Day today = filter == OrderFilter::today ? localDayOf(now) : Day{0, 0};
    const QString lowerQuery = query.toLower();
    QList<Order> result;
    for (const Order &order : orders) {
        bool kept = true;
        switch (filter) {
        case OrderFilter::all:
            break;
        case OrderFilter::today:
            kept = isOnDay(order, today);
            break;
        case OrderFilter::paid:
            kept = order.isPaid;
            break;
        case OrderFilter::canceled:
            kept = order.isCanceled;
            break;
        }
        if (kept && !lowerQuery.isEmpty())
            kept = matchesQuery(order, lowerQuery);
        if (kept)
            result.append(order);
    }
    return result;
}

OrderList OrderListFilter::filter(const OrderList &source, OrderFilter filter, const QString &query, const Clock &clock) {
    // Lists are compared by pointer, not by content. The check for a stored result makes the very
    // first call filter even when its arguments equal the members' initial values, such as a null
    // source.
    if (_cachedResult && source == _cachedSource && filter == _cachedFilter && query == _cachedQuery)
        return _cachedResult;
    ++_filterRuns;
    // A null source gives an empty list, so the returned pointer is not null.
    auto result = std::make_shared<const QList<Order>>(
        source ? filterOrders(*source, filter, query, clock.now()) : QList<Order>());
    // Holding the source also keeps it alive, so a new list cannot take over its address and be
    // mistaken for the old one.
    _cachedSource = source;
    _cachedFilter = filter;
    _cachedQuery = query;
    _cachedResult = result;
    return result;
}
