#pragma once

#include "core/platform/sunmi_printer.h"
#include "core/services/printing/closing_report.h"
#include "core/services/printing/customer_receipt.h"
#include "core/services/printing/kitchen_slip.h"

#include <QCoroTask>

// The layouts of the built-in printer of a Sunmi hand-held. The device's printer service takes
// plain text with a font size and lays out its own lines of 32 characters; no ESC/POS here.
// No operation throws: a refused call logs a line and gives false, after the calls before it
// have printed.
class SunmiPrinterService {
public:
    explicit SunmiPrinterService(SunmiPrinter &printer) : _printer(&printer) {}

    static constexpr int columns = 32;

    QCoro::Task<bool> printKitchenReceipt(const KitchenSlip &slip) const;

    // The customer receipt; `logoUrl` plays no part (this printer prints no logo).
    QCoro::Task<bool> printReceipt(CustomerReceipt receipt) const;

    // The day closing or shift closure report. A period date that does not parse refuses the
    // whole report before anything is printed.
    QCoro::Task<bool> printClosingReceipt(ClosingReport report) const;

    // A closing report line: the label in 22 columns (cut to 21 and "…" when longer), the value
    // right-aligned in 10; a longer value is kept whole.
    static QString closingLine(const QString &label, const QString &value);

    // "Zwischensumme:" ... "€ 36,30": label, at least one space, value, on 32 characters.
    static QString buildLine(const QString &label, const QString &value);
    // Quantity, the name fitted to what the amount leaves, one space and the line total.
    static QString itemLine(const ReceiptItem &item);

private:
    static QCoro::Task<bool> _printKitchenReceipt(SunmiPrinter *printer, KitchenSlip slip);
    static QCoro::Task<bool> _printReceipt(SunmiPrinter *printer, CustomerReceipt receipt);
    static QCoro::Task<bool> _printClosingReceipt(SunmiPrinter *printer, ClosingReport report, QDate today);

    SunmiPrinter *_printer;
};
