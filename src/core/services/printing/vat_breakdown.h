#pragma once

#include "core/services/printing/receipt_item.h"

#include <QList>
#include <QString>
#include <optional>

// The VAT part of a customer receipt, shared by every printer kind.
namespace VatBreakdown {

// A line's rate in percent, or none when the line takes no part in the breakdown (absent, zero,
// negative or not a number). A fraction (0 < r <= 1) is turned into percent, and the result is
// rounded to four decimals: 0.07 * 100 is 7.000000000000001 in binary, which would otherwise be
// labelled "7,00" and kept apart from a line that says 7.
std::optional<double> ratePercent(const std::optional<double> &taxRate);

struct Line {
    QString label;  // "MwSt:", "MwSt gesamt:" or "MwSt 10%:"
    double amount;  // euros; a rate's amount is already rounded to the cent
};

// No line with a rate: "MwSt:" with `tax`. One rate: that rate's computed amount (`tax` is not
// printed). Several rates: "MwSt gesamt:" with `tax`, then each rate in ascending order. A rate's
// amount is the VAT of the sum of its lines' totalPrice, by the till's one rule (VatByRate), so
// the receipt's rates match the checkout's preview to the cent.
QList<Line> lines(const QList<ReceiptItem> &items, double tax);

} // namespace VatBreakdown
