#pragma once

#include <QtGlobal>

// The largest unit price and count the till books on one cart line.
//
// Why these bounds: a unit price below 100.000 € either way and at most 9.999 units (the quantity
// pad's four digits) keep one line below 10^9 €, that is 10^11 cents. Sums in cents (qint64,
// `Money::toCents`) and in doubles (whole cents stay exact up to 2^53 cents, about 9·10^13 €)
// then stay exact for any cart a table can hold; a card terminal's amount field (twelve BCD
// digits, below 10^10 €) carries the sum of several such lines; and an amount has at most ten
// digits before the comma, which the receipt's and the screen's price columns can show. A value
// beyond them (1e300 from a broken back office) cannot be summed, printed or charged correctly.
// It is refused where a line is made or shown, never where a catalogue or a cart is read: one
// such value must not stop every table of the branch.
namespace PlausibleAmounts {

inline constexpr double unitPriceLimit = 100000.0; // exclusive, for the magnitude
inline constexpr int maxQuantity = 9999;

// Finite and of a magnitude below the limit. Negative prices (deposit returns) are fine.
inline bool isUnitPrice(double price) { return price > -unitPriceLimit && price < unitPriceLimit; }
// 1 to `maxQuantity` units.
inline bool isQuantity(qint64 quantity) { return quantity >= 1 && quantity <= maxQuantity; }

} // namespace PlausibleAmounts
