#include "core/services/order_reprint.h"

#include "core/utils/json_reader.h"

#include <QUrl>

namespace OrderReprint {

QString path(const QString &orderId) {
    return QStringLiteral("/api/pos/order/") + QString::fromLatin1(QUrl::toPercentEncoding(orderId));
}

Job build(const Json &json, const QDateTime &now) {
    const JsonReader invoice(json, QStringLiteral("order"));
    // A stored invoice holds each line's total as booked, a line's VAT rate not always (then its
    // VAT amount tells it), the staff's name also as a key of its own, and the printer's port as a
    // whole number.
    const InvoiceReceiptRules rules{
        .context = QStringLiteral("order"),
        .nestedPathsNamed = true,
        .lineTotal = InvoiceReceiptRules::LineTotal::read,
        .quantityTruncated = false,
        .lineRate = InvoiceReceiptRules::LineRate::taxRateElseTaxAndTotal,
        .dateWithoutMilliseconds = false,
        .modifierNameRequired = true,
        .staffFallback = invoice.optionalString(QStringLiteral("staffName"), QStringLiteral("N/A")),
        .portTruncated = false,
    };
    Job job = readInvoiceReceipt(json, rules, now);
    CustomerReceipt &receipt = job.receipt;
    receipt.paymentMethod = invoice.optionalString(QStringLiteral("paymentMethod"), QStringLiteral("Unbekannt"));

    const JsonValue branchJson = invoice.optionalObject(QStringLiteral("branch"));
    const bool isKioskMode = branchJson.is_object() &&
                             JsonReader(branchJson, invoice.contextFor(QStringLiteral("branch")))
                                 .optionalBool(QStringLiteral("isKioskMode"));
    receipt.showTableName = !isKioskMode;
    return job;
}

} // namespace OrderReprint
