#pragma once

#include "core/models/cart_item.h"
#include "core/services/printing/receipt_item.h"

#include <QtGlobal>

// What a printed line's total counts. Each caller names it: the customer receipt charges the
// sides with the line, a slip shows no prices and has always carried the product alone.
enum class ReceiptLineTotal {
    withSides,   // (price + the sides' prices) × units
    productOnly, // price × units
};

// `units` of a cart line as a printed line: name, unit price, notes, sides and the line's own
// VAT rate. A caller that routes by another rate (the catalogue's) sets it afterwards.
ReceiptItem receiptItemOf(const CartItem &line, qint64 units, ReceiptLineTotal total);
