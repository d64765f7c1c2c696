#include "features/checkout/checkout_slips.h"

#include "core/services/printing/receipt_item_of.h"

namespace CheckoutSlips {

namespace {

const Product *productOf(const CatalogueData *catalogue, const QString &id) {
    if (!catalogue)
        return nullptr;
    for (const Product &product : catalogue->products) {
        if (product.id == id)
            return &product;
    }
    return nullptr;
}

} // namespace

Lists unprintedUnits(const Cart &cart, const CatalogueData *catalogue) {
    Lists lists;
    for (const CartItem &line : cart.items) {
        const int open = line.quantity - line.printedQuantity.value_or(0);
        if (open < 1)
            continue;
        const Product *product = productOf(catalogue, line.productId);
        if (product && product->isDepositArticle)
            continue;
        ReceiptItem item = receiptItemOf(line, open, ReceiptLineTotal::productOnly);
        const double rate = product ? product->tax : line.tax;
        item.taxRate = rate;
        (rate == 10 ? lists.kitchen : lists.bar).append(item);
    }
    return lists;
}

} // namespace CheckoutSlips
