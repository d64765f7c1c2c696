#pragma once

#include "features/checkout/checkout_rules.h"

#include <QString>

// The split editor's small decisions as pure functions.
namespace CheckoutSplitRules {

// An amount as typed: a comma counts as the decimal point; text that is no number is 0.
double parseAmount(const QString &text);
// The amount field's text: two decimals and a decimal point, nothing for 0 or less.
QString amountFieldText(double amount);
// "50%": half the amount due as the two-decimal number nearest to its exact value.
double halfOf(double amountDue);
// What is still open: max(0, amount due − the parts' sum).
double remaining(double amountDue, const QList<PaymentSplitEntry> &splits);

} // namespace CheckoutSplitRules
