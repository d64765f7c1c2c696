#pragma once

#include "core/services/invoice_receipt.h"
#include "core/utils/json.h"

#include <QDateTime>

// The reprint of a customer receipt from the stored invoice the backend returns for an order
// (GET "/api/pos/order/<id>"). Read strictly: a present value of another type than expected (a
// quantity of 2.0, a number sent as text) fails the whole reprint with JsonReadError. What is
// missing takes its default: no lines, "N/A" as number and staff, "Unbekannt" as table and
// payment, sums 0, the time of the reprint, quantity 1, port 9100. Each line carries its VAT rate
// ("taxRate", else worked out from its "tax" and "total" to the whole percent, else none), so a
// bill of several rates prints the VAT of each; no logo, website or footer text is printed.
namespace OrderReprint {

using Job = InvoiceReceiptJob;

// `now` dates an invoice without "createdAt".
Job build(const Json &invoice, const QDateTime &now);

// The request path: the order id as one encoded path segment.
QString path(const QString &orderId);

} // namespace OrderReprint
