#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// Amounts are gross euro values carried as doubles, as the backend sends them. Rounding for
// display and printing is half away from zero and happens here only; sums compare in cents.
namespace Money {

double round(double value, int decimals = 2);
qint64 toCents(double value);
bool sameAmount(double a, double b);

// "1.234,50" (German grouping and decimal comma), never "-0,00".
QString formatNumber(double value, int decimals = 2, bool grouping = true);
// "1.234,50 €"
QString formatEuro(double value);

// Staff type "12,5" or "12.50"; thousands separators ("1.234,50") and anything else that is not
// a plain decimal are refused.
std::optional<double> parseInput(const QString &text);

} // namespace Money
