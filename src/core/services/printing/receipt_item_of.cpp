#include "core/services/printing/receipt_item_of.h"

ReceiptItem receiptItemOf(const CartItem &line, qint64 units, ReceiptLineTotal total) {
    ReceiptItem item;
    item.productName = line.productName;
    item.quantity = units;
    item.unitPrice = line.price;
    double unit = line.price;
    item.notes = line.notes;
    if (line.sides) {
        QList<ReceiptSide> modifiers;
        for (const CartItemSide &side : *line.sides) {
            modifiers.append(ReceiptSide{side.name, side.price});
            // Side prices are per unit.
            if (total == ReceiptLineTotal::withSides)
                unit += side.price;
        }
        item.modifiers = modifiers;
    }
    item.totalPrice = unit * double(units);
    item.taxRate = line.tax;
    return item;
}
