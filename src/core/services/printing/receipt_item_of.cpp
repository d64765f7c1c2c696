/*
 * Builds printed lines from two kinds of source; the cart overload copies its data into a
 * ReceiptLineSource and hands it to the first, so totals are worked out in one place.
 */
#include "core/services/printing/receipt_item_of.h"

ReceiptItem receiptItemOf(const ReceiptLineSource &line, qint64 units, ReceiptLineTotal total) {
    ReceiptItem item;
    item.productName = line.productName;
    item.quantity = units;
    item.unitPrice = line.price;
    double unit = line.price;
    item.notes = line.notes;
    if (line.sides) {
        // Side prices are per unit.
        if (total == ReceiptLineTotal::withSides) {
            // With a price of 8.00, one side at 1.50 and 2 units the total is 19.00, or 16.00 for
            // productOnly; unitPrice stays 8.00 in both cases.
            for (const ReceiptSide &side : *line.sides)
                unit += side.price;
        }
        item.modifiers = line.sides;
    }
    item.totalPrice = unit * double(units);
    item.taxRate = line.tax;
    return item;
}

ReceiptItem receiptItemOf(const CartItem &line, qint64 units, ReceiptLineTotal total) {
    ReceiptLineSource source{line.productName, line.price, line.notes, std::nullopt, line.tax};
    if (line.sides) {
        QList<ReceiptSide> sides;
        for (const CartItemSide &side : *line.sides)
            sides.append(ReceiptSide{side.name, side.price});
        source.sides = std::move(sides);
    }
    return receiptItemOf(source, units, total);
}
