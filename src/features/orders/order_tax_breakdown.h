#pragma once

#include "core/models/order.h"

#include <QList>

// The VAT of an order per whole-number rate, worked out on the till from the order's lines (the
// backend only sends the order's total VAT).
struct OrderTaxRow {
    qint64 ratePercent; // the rate rounded to a whole number, above 0
    double amount;      // the VAT of the rate's lines, not yet rounded
};

// A line's rate in percent: its `taxRate` as a fraction (0.2 is 20 %) when above 0; otherwise
// from its `tax` and `total` (`VatByRate::rateFromTaxAndTotal`, as the reprint reads it).
double orderLineRatePercent(const OrderItem &item);

// One row per rate, in ascending numeric order. A line's key is its rate rounded half away from
// zero; lines whose key is 0 or less are left out. A line adds g - g / (1 + rate / 100) with its
// unrounded rate.
QList<OrderTaxRow> orderTaxBreakdown(const QList<OrderItem> &items);
