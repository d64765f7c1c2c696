#pragma once

#include "core/services/printing/receipt_item.h"

#include <QString>

// Pieces of a customer receipt's item table that every printer kind prints alike.
namespace ReceiptLines {

// A name longer than `width` is cut to width - 1 characters and the truncation mark "…".
QString fitName(const QString &name, int width);
void appendFittedName(QString &out, const QString &name, int width);

// "  + Ketchup (+€ 0,50)", "  - Ohne Beilage (-€ 1,00)", or "  + Senf" when the price prints as
// zero. Sign and price follow the printed cents, so "-0,00" never appears.
QString side(const ReceiptSide &side, bool decimalPoint);
void appendSide(QString &out, const ReceiptSide &side, bool decimalPoint);

} // namespace ReceiptLines
