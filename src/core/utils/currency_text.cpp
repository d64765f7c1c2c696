/*
 * Formats amounts through Money.
 */
#include "core/utils/currency_text.h"

#include "core/utils/money.h"

#include <cmath>

QString formatAmount(double value) { return Money::formatNumber(value, 2, false); }

QString formatCurrency(double value) { return QStringLiteral("€") + formatAmount(value); }

QString formatSignedCurrency(double value) {
    const qint64 cents = Money::toCents(value);
    // Decided on whole cents: 0.004 gets no plus sign.
    if (cents == 0)
        return formatCurrency(0);
    // The sign already stands in front, so -3 gives "-€3,00", not "-€-3,00".
    return (cents > 0 ? QStringLiteral("+") : QStringLiteral("-")) + formatCurrency(std::fabs(value));
}
