#include "features/table_map/cart_amounts.h"

double cartItemLineTotal(const CartItem &item) { return item.value(); }

double cartItemsTotal(const QList<CartItem> *items) {
    double total = 0;
    if (!items)
        return total;
    for (const CartItem &item : *items)
        total += cartItemLineTotal(item);
    return total;
}
