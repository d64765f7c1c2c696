/*
 * Sorts the units of a cart that are not yet printed into a kitchen list and a bar list, keeping
 * the cart's line order within each.
 */
#include "features/checkout/checkout_slips.h"

#include "core/services/printing/receipt_item_of.h"
#include "core/services/printing/slip_station.h"

namespace CheckoutSlips {

Lists unprintedUnits(const Cart &cart, const CatalogueData *catalogue) {
    Lists lists;
    for (const CartItem &line : cart.items) {
        // An unset printed count means none printed: 3 ordered with 1 printed leaves 2, and a
        // fully printed line leaves 0 and is skipped.
        const int open = line.quantity - line.printedQuantity.value_or(0);
        if (open < 1)
            continue;
        const Product *product = SlipStation::productOf(catalogue, line.productId);
        if (SlipStation::isDepositArticle(product))
            continue;
        ReceiptItem item = receiptItemOf(line, open, ReceiptLineTotal::productOnly);
        const double rate = SlipStation::sortingRate(product, line.tax);
        item.taxRate = rate;
        const SlipStation::Station station = SlipStation::stationOf(rate, SlipStation::Routing::kitchenAtTenPercent);
        (station == SlipStation::Station::kitchen ? lists.kitchen : lists.bar).append(item);
    }
    return lists;
}

} // namespace CheckoutSlips
