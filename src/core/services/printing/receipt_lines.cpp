#include "core/services/printing/receipt_lines.h"

#include "core/services/printing/receipt_format.h"
#include "core/utils/money.h"

#include <cmath>

namespace ReceiptLines {

QString fitName(const QString &name, int width) {
    if (name.size() <= width)
        return name;
    return name.left(std::max(0, width - 1)) + QStringLiteral("…");
}

QString side(const ReceiptSide &side, bool decimalPoint) {
    const qint64 cents = Money::toCents(side.price);
    const QString sign = cents < 0 ? QStringLiteral("-") : QStringLiteral("+");
    QString text = QStringLiteral("  ") + sign + QLatin1Char(' ') + side.name;
    if (cents != 0) {
        const double amount = std::abs(side.price);
        text += QStringLiteral(" (") + sign + QStringLiteral("€ ") +
                (decimalPoint ? ReceiptFormat::formatPriceWithPoint(amount)
                              : ReceiptFormat::formatPrice(amount)) +
                QLatin1Char(')');
    }
    return text;
}

} // namespace ReceiptLines
