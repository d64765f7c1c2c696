#include "core/services/printing/vat_breakdown.h"

#include "core/services/printing/receipt_format.h"

#include <cmath>
#include <map>

namespace VatBreakdown {

std::optional<double> ratePercent(const std::optional<double> &taxRate) {
    if (!taxRate || !std::isfinite(*taxRate) || *taxRate <= 0.0)
        return std::nullopt;
    const double percent = *taxRate <= 1.0 ? *taxRate * 100.0 : *taxRate;
    return std::round(percent * 10000.0) / 10000.0;
}

QList<Line> lines(const QList<ReceiptItem> &items, double tax) {
    std::map<double, double> amountByRate; // ascending rates
    for (const ReceiptItem &item : items) {
        const std::optional<double> rate = ratePercent(item.taxRate);
        if (!rate)
            continue;
        amountByRate[*rate] += item.totalPrice - item.totalPrice / (*rate / 100.0 + 1.0);
    }
    auto rateLine = [](double rate, double amount) {
        return Line{QStringLiteral("MwSt ") + ReceiptFormat::formatTaxRateLabel(rate) +
                        QStringLiteral("%:"),
                    amount};
    };
    if (amountByRate.empty())
        return {Line{QStringLiteral("MwSt:"), tax}};
    if (amountByRate.size() == 1)
        return {rateLine(amountByRate.begin()->first, amountByRate.begin()->second)};
    QList<Line> out{Line{QStringLiteral("MwSt gesamt:"), tax}};
    for (const auto &[rate, amount] : amountByRate)
        out.append(rateLine(rate, amount));
    return out;
}

} // namespace VatBreakdown
