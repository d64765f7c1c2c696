#pragma once

#include <QString>

// Money as the order entry and checkout screens show it: "€" directly before the amount, exactly
// two decimals with a decimal comma and no thousands separator ("€1234,50"). Rounded half away
// from zero like every amount; a value that rounds to zero never shows as "-0,00".

// "12,50", "1234,50", "-3,00"
QString formatAmount(double value);
// "€12,50", "€-3,00"
QString formatCurrency(double value);
// "+€1,50", "-€1,50"; "€0,00" for anything that rounds to zero.
QString formatSignedCurrency(double value);
