#pragma once

#include "core/services/printing/escpos_generator.h"
#include "core/services/printing/printer_profile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The number, date and rule formats shared by the printed layouts.
namespace ReceiptFormat {

// Two decimals, half away from zero, decimal comma, no grouping: 1234.5 -> "1234,50".
QString formatPrice(double value);
// The same with a decimal point ("12.50"), for the printer installed in Windows.
QString formatPriceWithPoint(double value);
// formatPrice or formatPriceWithPoint appended to `out`, without a string of its own (a receipt
// prints dozens of amounts).
void appendPrice(QString &out, double value, bool decimalPoint = false);

// The text appendPrice appends, held until it is measured and appended: an everyday amount as
// digits in the object itself, only one beyond 9e13 (or not a number) as formatPrice's string.
class PriceText {
public:
    PriceText(double value, bool decimalPoint);
    qsizetype size() const { return _text.isNull() ? qsizetype(sizeof _digits) - _start : _text.size(); }
    // `out` takes QLatin1StringView and QString (a QString, a receipt's line).
    template <typename Out> void appendTo(Out &out) const {
        if (_text.isNull())
            out += QLatin1StringView(_digits + _start, qsizetype(sizeof _digits) - _start);
        else
            out += _text;
    }

private:
    char _digits[24];
    int _start = int(sizeof _digits);
    QString _text;
};
// A whole rate without decimals ("10"), any other with two and a comma ("5,50").
QString formatTaxRateLabel(double rate);
// "05.03.2025" and "09:07", from the value's own fields (no time zone applied).
QString formatDate(const QDateTime &value);
QString formatTime(const QDateTime &value);
// One line of "-" across the profile's columns, in the default style.
QByteArray hr(EscPosGenerator &generator, const PrinterProfile &profile);

} // namespace ReceiptFormat
