#pragma once

#include "core/services/printing/printer_model.h"

// The layout widths of a printer model, in characters at normal size. Every job is generated for
// 80 mm paper (576 dots, font A); the narrower profile only uses fewer columns of it.
struct PrinterProfile {
    int columns = 48;
    int priceWidth = 8;

    static PrinterProfile fromModel(PrinterModel model);

    // Quantity (4), name, a space, unit price, a space and line total fill exactly `columns`.
    int nameWidth() const;
    // A totals line: the label, then the amount right-aligned in priceWidth + 2.
    int totalsLabelWidth() const { return columns - priceWidth - 2; }
    // Characters of a double-width line, one left free so the printer never wraps it.
    int charsAt() const;
};
