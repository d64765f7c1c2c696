#include "core/services/printing/vat_breakdown.h"

#include "core/services/printing/receipt_format.h"
#include "core/utils/money.h"
#include "core/utils/vat_by_rate.h"

#include <cmath>
#include <map>
#include <vector>

namespace VatBreakdown {

std::optional<double> ratePercent(const std::optional<double> &taxRate) {
    if (!taxRate || !std::isfinite(*taxRate) || *taxRate <= 0.0)
        return std::nullopt;
    const double percent = *taxRate <= 1.0 ? *taxRate * 100.0 : *taxRate;
    return std::round(percent * 10000.0) / 10000.0;
}

namespace {
// "MwSt 10%:". A till prints the same few rates on every receipt: each label is made once per
// thread and shared after that.
QString rateLabel(double rate) {
    struct Made {
        double rate;
        QString label;
    };
    thread_local std::vector<Made> made;
    for (const Made &label : made) {
        if (label.rate == rate)
            return label.label;
    }
    QString label = QStringLiteral("MwSt ") + ReceiptFormat::formatTaxRateLabel(rate) + QStringLiteral("%:");
    if (made.size() < 16) // a few rates at a time; any others are made each time
        made.push_back({rate, label});
    return label;
}
} // namespace

QList<Line> lines(const QList<ReceiptItem> &items, double tax) {
    std::map<double, double> grossByRate; // ascending rates
    for (const ReceiptItem &item : items) {
        const std::optional<double> rate = ratePercent(item.taxRate);
        if (rate)
            grossByRate[*rate] += item.totalPrice;
    }
    auto rateLine = [](double rate, double gross) {
        return Line{rateLabel(rate), VatByRate::vatOf(Money::round(gross), rate)};
    };
    if (grossByRate.empty())
        return {Line{QStringLiteral("MwSt:"), tax}};
    if (grossByRate.size() == 1)
        return {rateLine(grossByRate.begin()->first, grossByRate.begin()->second)};
    QList<Line> out{Line{QStringLiteral("MwSt gesamt:"), tax}};
    for (const auto &[rate, gross] : grossByRate)
        out.append(rateLine(rate, gross));
    return out;
}

} // namespace VatBreakdown
