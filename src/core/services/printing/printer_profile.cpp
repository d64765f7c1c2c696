/*
 * Gives each printer model its column widths and derives the text widths from them.
 */
#include "core/services/printing/printer_profile.h"

#include <algorithm>

PrinterProfile PrinterProfile::fromModel(PrinterModel model) {
    if (model == PrinterModel::tmM30)
        return PrinterProfile{48, 8};
    return PrinterProfile{42, 7};
}

// 48 columns leave 48 - 16 - 6 = 26 characters; 42 columns leave 22.
int PrinterProfile::nameWidth() const { return std::max(8, columns - 2 * priceWidth - 6); }

int PrinterProfile::charsAt() const {
    const int half = columns / 2;
    return half > 1 ? half - 1 : half;
}
