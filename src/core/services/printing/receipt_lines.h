#pragma once

#include "core/services/printing/receipt_format.h"
#include "core/services/printing/receipt_item.h"
#include "core/utils/money.h"

#include <QString>
#include <QStringView>
#include <algorithm>
#include <cmath>

// Pieces of a customer receipt's item table that every printer kind prints alike.
namespace ReceiptLines {

// A name longer than `width` is cut to width - 1 characters and the truncation mark "…".
QString fitName(const QString &name, int width);
// The same appended to `out`: a QString, or a line already encoded for the printer.
template <typename Line> void appendFittedName(Line &out, const QString &name, int width) {
    const QStringView text(name);
    if (text.size() <= width) {
        out += text;
        return;
    }
    out += text.left(std::max(0, width - 1));
    out += QChar(0x2026); // …
}

// "  + Ketchup (+€ 0,50)", "  - Ohne Beilage (-€ 1,00)", or "  + Senf" when the price prints as
// zero. Sign and price follow the printed cents, so "-0,00" never appears.
QString side(const ReceiptSide &side, bool decimalPoint);
template <typename Line> void appendSide(Line &out, const ReceiptSide &side, bool decimalPoint) {
    const qint64 cents = Money::toCents(side.price);
    const QChar sign = cents < 0 ? u'-' : u'+';
    out += QLatin1StringView("  ");
    out += sign;
    out += QChar(u' ');
    out += side.name;
    if (cents != 0) {
        out += QLatin1StringView(" (");
        out += sign;
        out += QStringView(u"€ ");
        ReceiptFormat::PriceText(std::abs(side.price), decimalPoint).appendTo(out);
        out += QChar(u')');
    }
}

} // namespace ReceiptLines
