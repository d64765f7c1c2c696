#pragma once

#include "core/models/cart.h"
#include "core/models/catalogue_data.h"
#include "core/services/printing/receipt_item.h"

#include <QList>

// The kitchen and bar slips the checkout prints for units of the paid cart that never reached a
// slip. Unlike the order screen's send, every rate but exactly 10 % goes to the bar here.
namespace CheckoutSlips {

struct Lists {
    QList<ReceiptItem> kitchen;
    QList<ReceiptItem> bar;
};

// Open units (quantity − printed) of each line; deposit articles are left out. A line whose
// product the catalogue lacks is sorted by its own rate. No catalogue: every line by its own.
Lists unprintedUnits(const Cart &cart, const CatalogueData *catalogue);

} // namespace CheckoutSlips
