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

void appendFittedName(QString &out, const QString &name, int width) {
    if (name.size() <= width) {
        out += name;
        return;
    }
    out += QStringView(name).left(std::max(0, width - 1));
    out += QChar(0x2026); // …
}

QString side(const ReceiptSide &side, bool decimalPoint) {
    QString text;
    appendSide(text, side, decimalPoint);
    return text;
}

void appendSide(QString &out, const ReceiptSide &side, bool decimalPoint) {
    const qint64 cents = Money::toCents(side.price);
    const QChar sign = cents < 0 ? QLatin1Char('-') : QLatin1Char('+');
    out += QLatin1String("  ");
    out += sign;
    out += QLatin1Char(' ');
    out += side.name;
    if (cents != 0) {
        out += QLatin1String(" (");
        out += sign;
        out += QStringLiteral("€ ");
        ReceiptFormat::appendPrice(out, std::abs(side.price), decimalPoint);
        out += QLatin1Char(')');
    }
}

} // namespace ReceiptLines
