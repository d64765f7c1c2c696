/*
 * Groups gross amounts by rate, then splits each sum into rounded VAT and net, and derives a rate
 * from booked amounts.
 */
#include "core/utils/vat_by_rate.h"

#include "core/utils/money.h"

#include <algorithm>

namespace VatByRate {

void Sums::add(double ratePercent, double gross) {
    // Rates are matched exactly, so 19 and 19.5 stay two entries.
    auto entry = std::find_if(_entries.begin(), _entries.end(),
                              [ratePercent](const Entry &known) { return known.ratePercent == ratePercent; });
    if (entry == _entries.end())
        _entries.append({ratePercent, gross});
    else
        entry->gross += gross;
}

QList<Share> Sums::shares() const {
    QList<Share> out;
    for (const Entry &entry : _entries) {
        Share share;
        share.ratePercent = entry.ratePercent;
        share.gross = Money::round(entry.gross);
        share.vat = vatOf(share.gross, entry.ratePercent);
        share.net = Money::round(share.gross - share.vat);
        out.append(share);
    }
    return out;
}

double vatOf(double gross, double ratePercent) {
    // Negated so that NaN also gives 0.
    if (!(ratePercent > 0))
        return 0.0;
    // 11.90 at 19 percent: 11.90 - 11.90 / 1.19 = 1.90.
    return Money::round(gross - gross / (1.0 + ratePercent / 100.0));
}

double rateFromTaxAndTotal(double tax, double total) {
    // Tested first: tax 1.90 of total 11.90 gives 1.90 / 10.00 * 100 = 19.
    if (tax > 0 && total > tax)
        return tax / (total - tax) * 100.0;
    if (tax > 1)
        return tax;
    if (tax > 0)
        return tax * 100.0;
    return 0.0;
}

} // namespace VatByRate
