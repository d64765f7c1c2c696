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

// The back office's lists and closings: "€1234.50" (euro sign first, two decimals after a point,
// no grouping); a negative amount reads "€-12.00".
QString formatEuroPoint(double value);
// A signed amount of the closings: "-€12.00" for a negative amount, else as formatEuroPoint.
QString formatSignedEuroPoint(double value);

// Staff type "12,5" or "12.50"; thousands separators ("1.234,50") and anything else that is not
// a plain decimal are refused.
std::optional<double> parseInput(const QString &text);

} // namespace Money
