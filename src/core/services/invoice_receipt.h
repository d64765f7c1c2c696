#pragma once

#include "core/services/print_job_routing.h"
#include "core/services/printing/customer_receipt.h"
#include "core/utils/json.h"

#include <QDateTime>
#include <QString>

// How one path reads an invoice (the checkout's reply, the order history's stored invoice) into
// a customer receipt, where the paths read it differently.
struct InvoiceReceiptRules {
    // The invoice's name in an error ("checkout", "order"), and whether the paths of the values
    // inside it start with that name ("order.items[0].quantity") or not ("items[0].quantity").
    QString context;
    bool nestedPathsNamed = false;
    // A line's total: its quantity times its unit price, or the line's own "total".
    enum class LineTotal { computed, read };
    LineTotal lineTotal = LineTotal::read;
    // A line's quantity: any number with its fraction cut off, or only a whole number.
    bool quantityTruncated = false;
    // A line's VAT rate: its "taxRate" as invoices book it (a fraction; above 1 a percentage); or,
    // for a line whose "taxRate" is missing or not above 0, also from its "tax" (the line's VAT)
    // and "total" as the order detail works it out, to the whole percent (a line at 5.5 % booked
    // so reads 6 %), none when that gives no rate above 0.
    enum class LineRate { taxRate, taxRateElseTaxAndTotal };
    LineRate lineRate = LineRate::taxRate;
    // A "createdAt" without milliseconds is read too, or fails.
    bool dateWithoutMilliseconds = false;
    // A modifier without a name fails the read, or is left out.
    bool modifierNameRequired = true;
    // The staff name when the invoice's "staff" object names none.
    QString staffFallback = QStringLiteral("N/A");
    // The printer's "port": any number with its fraction cut off, or only a whole number.
    bool portTruncated = false;
};

// An invoice's customer receipt and the printer the invoice names for it.
struct InvoiceReceiptJob {
    CustomerReceipt receipt;
    BackendPrinterValues printer; // the invoice's "printer"; without one no address and port 9100
};

// What every invoice gives its receipt: the lines, number, sums, time, signature, the branch's
// header lines, table, staff and the customer's block, and the receipt printer. A missing value
// takes its default (no lines, "N/A" as number, "Unbekannt" as table, sums 0, `now` as time, port
// 9100); a present value of the wrong type, or a time that does not parse, throws JsonReadError.
// What a path adds (payment, voucher, logo, footer, whether the table is shown) it sets itself.
InvoiceReceiptJob readInvoiceReceipt(const Json &invoice, const InvoiceReceiptRules &rules, const QDateTime &now);
