#include "features/orders/order_reprint.h"

#include "core/services/printing/receipt_city_line.h"
#include "core/utils/json_reader.h"

#include <QStringList>
#include <QUrl>

namespace OrderReprint {

namespace {

const Json nullJson;

// The object under `key`, or null when absent; another type fails.
const Json &objectOf(const JsonReader &reader, const QString &key) {
    return reader.has(key) ? reader.requireObject(key).tree() : nullJson;
}

// The parts that are present and not blank, trimmed and joined by one blank ("" when none is).
QString joined(const JsonReader &reader, const QString &first, const QString &second) {
    QStringList parts;
    for (const QString &key : {first, second}) {
        const QString part = reader.optionalString(key).trimmed();
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QLatin1Char(' '));
}

ReceiptItem line(const Json &entry, const QString &context) {
    const JsonReader reader(entry, context);
    ReceiptItem item;
    item.productName = reader.optionalString(QStringLiteral("productName"));
    item.quantity = reader.optionalInt(QStringLiteral("quantity"), 1);
    item.unitPrice = reader.optionalDouble(QStringLiteral("unitPrice"));
    item.totalPrice = reader.optionalDouble(QStringLiteral("total"));
    item.notes = reader.nullableString(QStringLiteral("notes"));
    if (reader.has(QStringLiteral("modifiers"))) {
        QList<ReceiptSide> modifiers;
        for (const Json &value : reader.requireArray(QStringLiteral("modifiers"))) {
            const JsonReader modifier(value, reader.contextFor(QStringLiteral("modifiers")));
            modifiers.append(ReceiptSide{modifier.requireString(QStringLiteral("name")),
                                         modifier.optionalDouble(QStringLiteral("price"))});
        }
        item.modifiers = modifiers;
    }
    return item;
}

QDateTime receiptTime(const JsonReader &invoice, const QDateTime &now) {
    if (!invoice.has(QStringLiteral("createdAt")))
        return now;
    const QString text = invoice.requireString(QStringLiteral("createdAt"));
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        throw JsonReadError(invoice.contextFor(QStringLiteral("createdAt")) + QStringLiteral(": not a date: ") + text);
    return time.toLocalTime();
}

} // namespace

QString path(const QString &orderId) {
    return QStringLiteral("/api/pos/order/") + QString::fromLatin1(QUrl::toPercentEncoding(orderId));
}

Job build(const Json &json, const QDateTime &now) {
    const JsonReader invoice(json, QStringLiteral("order"));
    Job job;
    CustomerReceipt &receipt = job.receipt;

    int index = 0;
    for (const Json &entry : invoice.optionalArray(QStringLiteral("items")))
        receipt.items.append(line(entry, QStringLiteral("order.items[%1]").arg(index++)));

    receipt.invoiceNumber = invoice.optionalString(QStringLiteral("invoiceNumber"), QStringLiteral("N/A"));
    receipt.subtotal = invoice.optionalDouble(QStringLiteral("subtotal"));
    receipt.tax = invoice.optionalDouble(QStringLiteral("tax"));
    receipt.total = invoice.optionalDouble(QStringLiteral("total"));
    receipt.paymentMethod = invoice.optionalString(QStringLiteral("paymentMethod"), QStringLiteral("Unbekannt"));
    receipt.timestamp = receiptTime(invoice, now);
    receipt.qrCodeData = invoice.nullableString(QStringLiteral("qrCodeData"));
    const QString staffNameKey = invoice.optionalString(QStringLiteral("staffName"), QStringLiteral("N/A"));

    const Json &branchJson = objectOf(invoice, QStringLiteral("branch"));
    bool isKioskMode = false;
    if (branchJson.is_object()) {
        const JsonReader branch(branchJson, invoice.contextFor(QStringLiteral("branch")));
        receipt.companyName = branch.nullableString(QStringLiteral("name"));
        receipt.address = branch.nullableString(QStringLiteral("address"));
        receipt.phone = branch.nullableString(QStringLiteral("phone"));
        receipt.uid = branch.nullableString(QStringLiteral("uid"));
        isKioskMode = branch.optionalBool(QStringLiteral("isKioskMode"));
    }
    receipt.cityLine = buildCityLine(branchJson);
    receipt.showTableName = !isKioskMode;

    const Json &printerJson = objectOf(invoice, QStringLiteral("printer"));
    if (printerJson.is_object()) {
        const JsonReader printer(printerJson, invoice.contextFor(QStringLiteral("printer")));
        job.printer.ipAddress = printer.nullableString(QStringLiteral("ipAddress"));
        job.printer.port = int(printer.optionalInt(QStringLiteral("port"), 9100));
        job.printer.model = printer.nullableString(QStringLiteral("model"));
    }

    const Json &seat = objectOf(invoice, QStringLiteral("seat"));
    receipt.tableName = seat.is_object() ? JsonReader(seat, invoice.contextFor(QStringLiteral("seat")))
                                               .optionalString(QStringLiteral("name"), QStringLiteral("Unbekannt"))
                                         : QStringLiteral("Unbekannt");
    const Json &staff = objectOf(invoice, QStringLiteral("staff"));
    receipt.staffName = staff.is_object() ? JsonReader(staff, invoice.contextFor(QStringLiteral("staff")))
                                                .optionalString(QStringLiteral("name"), staffNameKey)
                                          : staffNameKey;

    const Json &customerJson = objectOf(invoice, QStringLiteral("customer"));
    if (customerJson.is_object()) {
        const JsonReader customer(customerJson, invoice.contextFor(QStringLiteral("customer")));
        receipt.customerName = joined(customer, QStringLiteral("firstName"), QStringLiteral("lastName"));
        receipt.customerCompany = customer.nullableString(QStringLiteral("companyName"));
        receipt.customerStreet = joined(customer, QStringLiteral("street"), QStringLiteral("houseNumber"));
        receipt.customerCity = joined(customer, QStringLiteral("zip"), QStringLiteral("city"));
        receipt.customerVatNumber = customer.nullableString(QStringLiteral("vatNumber"));
    }
    return job;
}

} // namespace OrderReprint
