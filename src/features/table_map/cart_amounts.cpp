/*
 * Sums the lines' values as they come and rounds to two decimals only when an amount becomes text,
 * so the summing adds no rounding difference per line.
 */
#include "features/table_map/cart_amounts.h"

#include "core/utils/money.h"

double cartItemLineTotal(const CartItem &item) { return item.value(); }

double cartItemsTotal(const QList<CartItem> *items) {
    double total = 0;
    if (!items)
        return total;
    for (const CartItem &item : *items)
        total += cartItemLineTotal(item);
    return total;
}

QString cartAmountText(double amount) {
    double rounded = Money::round(amount, 2);
    if (rounded == 0)
        rounded = 0; // -0.0 would print a minus sign
    return QStringLiteral("€ ") + QString::number(rounded, 'f', 2);
}
