/*
 * Formats amounts, tax rates, dates and rules for the printed layouts. Amounts take one of two
 * paths that must print the same text: formatPrice() asks Money for a string, while PriceText
 * writes the digits itself and turns to the string functions only for values it cannot handle that
 * way.
 */
#include "core/services/printing/receipt_format.h"

#include "core/services/printing/cp858_encoder.h"
#include "core/utils/money.h"

#include <cmath>

namespace ReceiptFormat {

QString formatPrice(double value) { return Money::formatNumber(value, 2, false); }

QString formatPriceWithPoint(double value) {
    return formatPrice(value).replace(QLatin1Char(','), QLatin1Char('.'));
}

void appendPrice(QString &out, double value, bool decimalPoint) { PriceText(value, decimalPoint).appendTo(out); }

PriceText::PriceText(double value, bool decimalPoint) {
    const double rounded = Money::round(value, 2);
    // Below 2^53 cents the rounded double is the nearest to its cents, so its cents written as
    // digits are what formatNumber prints; beyond that, and for NaN or infinity, formatNumber.
    const double magnitude = std::fabs(rounded);
    // Negated so that NaN, for which the comparison is false, takes this branch too.
    if (!(magnitude < 9.0e13)) {
        _text = decimalPoint ? formatPriceWithPoint(value) : formatPrice(value);
        return;
    }
    // Rounding is needed because the product can fall just short: 0.29 * 100.0 is
    // 28.999999999999996, and truncating it would lose a cent.
    qint64 cents = std::llround(magnitude * 100.0);
    // Digits fill the buffer from its end towards the front, and the loop below runs at least
    // once, so 5 cents give "0,05".
    _digits[--_start] = char('0' + cents % 10);
    cents /= 10;
    _digits[--_start] = char('0' + cents % 10);
    cents /= 10;
    _digits[--_start] = decimalPoint ? '.' : ',';
    do {
        _digits[--_start] = char('0' + cents % 10);
        cents /= 10;
    } while (cents > 0);
    // Tests the rounded amount, so one that rounds to zero prints no minus sign.
    if (rounded < 0)
        _digits[--_start] = '-';
}

QString formatTaxRateLabel(double rate) {
    if (std::isfinite(rate) && rate == std::trunc(rate))
        return QString::number(rate, 'f', 0);
    return formatPrice(rate);
}

QString formatDate(const QDateTime &value) {
    const QDate date = value.date();
    return QStringLiteral("%1.%2.%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

QString formatTime(const QDateTime &value) {
    const QTime time = value.time();
    return QStringLiteral("%1:%2")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

QByteArray hr(EscPosGenerator &generator, const PrinterProfile &profile) {
    return generator.text(encodeTextWithEuro(QString(profile.columns, QLatin1Char('-'))));
}

} // namespace ReceiptFormat
