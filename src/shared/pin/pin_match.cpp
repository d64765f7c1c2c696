/*
 * Compares two PINs by gathering every difference into one value, so the loop runs all four rounds
 * whatever was entered.
 */
#include "shared/pin/pin_match.h"

namespace {
constexpr qsizetype pinLength = 4;
}

bool pinMatches(const QString &entered, const QString &expected) {
    unsigned difference = 0;
    // Without the length checks two empty texts would match, since a missing character reads as 0
    // on both sides.
    difference |= static_cast<unsigned>(entered.size() != pinLength);
    difference |= static_cast<unsigned>(expected.size() != pinLength);
    for (qsizetype i = 0; i < pinLength; ++i) {
        const char16_t a = i < entered.size() ? entered.at(i).unicode() : 0;
        const char16_t b = i < expected.size() ? expected.at(i).unicode() : 0;
        difference |= static_cast<unsigned>(a ^ b);
    }
    return difference == 0;
}
