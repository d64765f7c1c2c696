#pragma once

#include "core/services/printing/customer_receipt.h"
#include "core/services/printing/receipt_item.h"

#include <QDateTime>
#include <QList>

// The fixed receipt of the settings screen's test prints: a complete customer receipt with demo
// content, so width, characters, VAT block and footer can be judged on paper.
namespace DemoReceipt {

struct Totals {
    double subtotal = 0.0;
    double tax = 0.0;
    double total = 0.0;
};

// The three demo lines; printed as they are and summed by demoTotals.
const QList<ReceiptItem> &lines();
// Gross sums and the VAT in them, sides included, nothing cut to cents.
Totals demoTotals();
// The receipt as the printer gets it, dated `now`.
CustomerReceipt receipt(const QDateTime &now);

} // namespace DemoReceipt
