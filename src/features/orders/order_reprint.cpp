/*
 * Turns the JSON of a stored invoice into a print job made of a receipt and a printer. path names
 * the order's address on the backend; build lets readInvoiceReceipt fill the receipt under the
 * rules for stored invoices, then adds what it reads itself from the payment method, branch and
 * printer keys.
 */
#include "features/orders/order_reprint.h"

#include "core/services/printing/invoice_receipt.h"
#include "core/utils/json_reader.h"

#include <QUrl>

namespace OrderReprint {

namespace {

// Outlives every call because objectOf returns a reference to it.
const Json nullJson;

// The object under `key`, or null when absent; another type fails.
const Json &objectOf(const JsonReader &reader, const QString &key) {
    return reader.has(key) ? reader.requireObject(key).tree() : nullJson;
}

} // namespace

QString path(const QString &orderId) {
    // Encoding keeps the ID within one path segment: "a/b" becomes "a%2Fb".
    return QStringLiteral("/api/pos/order/") + QString::fromLatin1(QUrl::toPercentEncoding(orderId));
}

Job build(const Json &json, const QDateTime &now) {
    const JsonReader invoice(json, QStringLiteral("order"));
    // A stored invoice holds each line's total as booked, no VAT rate per line, and the staff's
    // name also as a key of its own.
    const InvoiceReceiptRules rules{
        .context = QStringLiteral("order"),
        .nestedPathsNamed = true,
        .lineTotal = InvoiceReceiptRules::LineTotal::read,
        .quantityTruncated = false,
        .readsTaxRate = false,
        .dateWithoutMilliseconds = false,
        .modifierNameRequired = true,
        .staffFallback = invoice.optionalString(QStringLiteral("staffName"), QStringLiteral("N/A")),
    };
    Job job;
    // Replaces the whole receipt, so the fields set below must come after it.
    job.receipt = readInvoiceReceipt(json, rules, now);
    CustomerReceipt &receipt = job.receipt;
    receipt.paymentMethod = invoice.optionalString(QStringLiteral("paymentMethod"), QStringLiteral("Unbekannt"));

    const Json &branchJson = objectOf(invoice, QStringLiteral("branch"));
    const bool isKioskMode = branchJson.is_object() &&
                             JsonReader(branchJson, invoice.contextFor(QStringLiteral("branch")))
                                 .optionalBool(QStringLiteral("isKioskMode"));
    // Without a branch object the invoice does not count as kiosk mode, and the table name is
    // shown.
    receipt.showTableName = !isKioskMode;

    const Json &printerJson = objectOf(invoice, QStringLiteral("printer"));
    // Without a printer object job.printer keeps its initial values; an object without a port gets
    // 9100.
    if (printerJson.is_object()) {
        const JsonReader printer(printerJson, invoice.contextFor(QStringLiteral("printer")));
        job.printer.ipAddress = printer.nullableString(QStringLiteral("ipAddress"));
        job.printer.port = int(printer.optionalInt(QStringLiteral("port"), 9100));
        job.printer.model = printer.nullableString(QStringLiteral("model"));
    }
    return job;
}

} // namespace OrderReprint
