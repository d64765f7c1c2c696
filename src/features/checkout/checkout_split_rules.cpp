/*
 * Pure arithmetic and text conversion for the split editor, with no state kept between calls.
 */
#include "features/checkout/checkout_split_rules.h"

#include <algorithm>
#include <cmath>

namespace CheckoutSplitRules {

double parseAmount(const QString &text) {
    QString normalised = text.trimmed();
    normalised.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double amount = normalised.toDouble(&ok);
    return ok && std::isfinite(amount) ? amount : 0.0;
}

QString amountFieldText(double amount) { return amount > 0 ? QString::number(amount, 'f', 2) : QString(); }

double halfOf(double amountDue) { return QString::number(amountDue / 2, 'f', 2).toDouble(); }

double remaining(double amountDue, const QList<PaymentSplitEntry> &splits) {
    return std::max(0.0, amountDue - CheckoutRules::splitTotal(splits));
}

} // namespace CheckoutSplitRules
