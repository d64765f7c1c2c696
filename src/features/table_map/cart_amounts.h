#pragma once

#include "core/models/cart_item.h"

#include <QList>
#include <QString>

// The open amount of a cart as the table map's lists show it: each line's price plus its sides'
// prices, times the quantity. Side sub-options and modifiers do not count.
double cartItemLineTotal(const CartItem &item);
// 0 for no list.
double cartItemsTotal(const QList<CartItem> *items);

// The seat menu's and the customer list's form of an amount: "€ 12.50" (a blank after the euro
// sign, two decimals after a point, no grouping); never "€ -0.00".
QString cartAmountText(double amount);
