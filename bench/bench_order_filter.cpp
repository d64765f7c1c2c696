// The order history's filtering: 2,000 invoices under "Heute" with the search "e-20", and the
// same call again with nothing changed, which the screen's rebuilds make all the time and which
// must come from the cache.
#include "core/utils/clock.h"
#include "features/orders/order_filter.h"

#include <QTimeZone>
#include <benchmark/benchmark.h>

namespace {
class FixedClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2025, 3, 14), QTime(12, 0)); }
};

OrderList invoices(int count) {
    QList<Order> list;
    const QDateTime newest(QDate(2025, 3, 14), QTime(11, 59), QTimeZone::utc());
    for (int i = 0; i < count; ++i) {
        Order o;
        o.id = QStringLiteral("inv-%1").arg(i);
        o.invoicePrefix = i % 3 == 0 ? QStringLiteral("RE-") : QStringLiteral("GS-");
        o.invoiceNumber = QString::number(2024000 + i);
        o.seatName = QStringLiteral("Tisch %1").arg(i % 40);
        o.sectionName = i % 2 ? QStringLiteral("Gastraum") : QStringLiteral("Terrasse");
        o.staffName = i % 5 ? QStringLiteral("Anna Berger") : QStringLiteral("Jonas Keller");
        o.createdAt = newest.addSecs(-qint64(i) * 600).toString(Qt::ISODateWithMs); // ten minutes apart
        o.isPaid = true;
        o.isCanceled = i % 17 == 0;
        o.total = 12.5 + i % 30;
        list.append(o);
    }
    return std::make_shared<const QList<Order>>(list);
}

// Every call filters anew (a fresh cache each time).
void BM_FilterTodayAndSearch(benchmark::State &state) {
    const OrderList list = invoices(int(state.range(0)));
    const FixedClock clock;
    for (auto _ : state) {
        OrderListFilter filter;
        benchmark::DoNotOptimize(filter.filter(list, OrderFilter::today, QStringLiteral("e-20"), clock));
    }
}
BENCHMARK(BM_FilterTodayAndSearch)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The same list object, chip and search again: the cached result.
void BM_RepeatUnchanged(benchmark::State &state) {
    const OrderList list = invoices(int(state.range(0)));
    const FixedClock clock;
    OrderListFilter filter;
    filter.filter(list, OrderFilter::today, QStringLiteral("e-20"), clock);
    for (auto _ : state)
        benchmark::DoNotOptimize(filter.filter(list, OrderFilter::today, QStringLiteral("e-20"), clock));
}
BENCHMARK(BM_RepeatUnchanged)->Arg(2000)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
