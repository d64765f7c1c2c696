/*
 * Gives callers the fitted name and the side line as a QString of their own, by running the
 * header's append templates on an empty string.
 */
#include "core/services/printing/receipt_lines.h"

#include "core/services/printing/receipt_format.h"
#include "core/utils/money.h"

#include <cmath>

namespace ReceiptLines {

QString fitName(const QString &name, int width) {
    QString out;
    appendFittedName(out, name, width);
    return out;
}

QString side(const ReceiptSide &side, bool decimalPoint) {
    QString text;
    appendSide(text, side, decimalPoint);
    return text;
}

} // namespace ReceiptLines
