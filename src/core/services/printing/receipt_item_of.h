#pragma once

#include "core/models/cart_item.h"
#include "core/services/printing/receipt_item.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

// What a printed line's total counts. Each caller names it: the customer receipt charges the
// sides with the line, a slip shows no prices and has always carried the product alone.
enum class ReceiptLineTotal {
    withSides,   // (price + the sides' prices) × units
    productOnly, // price × units
};

// What a printed line shows of a line, whichever kind of line it comes from.
struct ReceiptLineSource {
    QString productName;
    double price = 0; // per unit, without sides
    std::optional<QString> notes;
    std::optional<QList<ReceiptSide>> sides; // absent: the line has none
    double tax = 0;
};

// `units` of a line as a printed line: name, unit price, notes, sides and the line's own VAT
// rate. A caller that routes by another rate (the catalogue's) sets it afterwards.
ReceiptItem receiptItemOf(const ReceiptLineSource &line, qint64 units, ReceiptLineTotal total);
// The same of a backend cart line.
ReceiptItem receiptItemOf(const CartItem &line, qint64 units, ReceiptLineTotal total);
