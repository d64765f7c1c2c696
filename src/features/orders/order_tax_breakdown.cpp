/*
 * Splits the VAT contained in the order lines' gross totals by rate, with the sorted map putting
 * the rows in order.
 */
#include "features/orders/order_tax_breakdown.h"

#include "core/utils/vat_by_rate.h"

#include <cmath>
#include <map>

double orderLineRatePercent(const OrderItem &item) {
    if (item.taxRate > 0)
        return item.taxRate * 100.0;
    return VatByRate::rateFromTaxAndTotal(item.tax, item.total);
}

QList<OrderTaxRow> orderTaxBreakdown(const QList<OrderItem> &items) {
    std::map<qint64, double> sums;
    for (const OrderItem &item : items) {
        const double rate = orderLineRatePercent(item);
        const qint64 key = std::llround(rate); // halves away from zero
        if (key <= 0)
            continue;
        // A total of 12.00 at 20 % adds 12 - 12 / 1.2 = 2.00. A rate of 19.6 also lands under key
        // 20 but is reckoned with 19.6.
        sums[key] += item.total - item.total / (1.0 + rate / 100.0);
    }
    QList<OrderTaxRow> rows;
    for (const auto &[rate, amount] : sums)
        rows.append({rate, amount});
    return rows;
}
