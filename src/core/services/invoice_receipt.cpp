/*
 * Turns an invoice's JSON into a customer receipt and the values of its printer.
 * readInvoiceReceipt walks through the invoice once and calls a helper for each line, the time and
 * the printer, while InvoiceReceiptRules decides wherever the callers' readings differ. Each
 * nested object gets its own JsonReader, whose context names the place in an error. The first
 * value that cannot be read throws, so a caller never gets a half-filled job.
 */
#include "core/services/invoice_receipt.h"

#include "core/services/printing/receipt_city_line.h"
#include "core/utils/json_reader.h"
#include "core/utils/vat_by_rate.h"

#include <QStringList>
#include <cmath>

namespace {

// Where a value inside the invoice is named in an error.
QString invoicePath(const JsonReader &invoice, const InvoiceReceiptRules &rules, const QString &key) {
    // The result becomes the context of the nested reader, so the choice made here also shapes the
    // names of all values below it.
    return rules.nestedPathsNamed ? invoice.contextFor(key) : key;
}

// The parts that are present and not blank, trimmed and joined by one blank ("" when none is).
QString invoiceJoined(const JsonReader &reader, const QString &first, const QString &second) {
    QStringList parts;
    for (const QString &key : {first, second}) {
        // Trimming each part first keeps stray blanks out: "1010" and " Wien " give "1010 Wien",
        // and a last name alone gets no leading blank.
        const QString part = reader.optionalString(key).trimmed();
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QLatin1Char(' '));
}

// Called only for a line that has "modifiers", since requireArray does not accept a missing one.
// The rules decide whether a modifier without a name stops the whole read or is skipped; a price
// is optional either way.
QList<ReceiptSide> invoiceModifiers(const JsonReader &line, const InvoiceReceiptRules &rules) {
    QList<ReceiptSide> modifiers;
    for (const Json &value : line.requireArray(QStringLiteral("modifiers"))) {
        const JsonReader modifier(value, line.contextFor(QStringLiteral("modifiers")));
        if (rules.modifierNameRequired) {
            const QString name = modifier.requireString(QStringLiteral("name"));
            modifiers.append(ReceiptSide{name, modifier.optionalDouble(QStringLiteral("price"))});
            continue;
        }
        const QString name = modifier.optionalString(QStringLiteral("name"));
        if (!name.isEmpty())
            modifiers.append(ReceiptSide{name, modifier.optionalDouble(QStringLiteral("price"))});
    }
    return modifiers;
}

// The line's VAT rate in percent; none: the line takes no part in the VAT lines.
std::optional<double> invoiceLineRate(const JsonReader &line, const InvoiceReceiptRules &rules, double total) {
    const double rate = line.optionalDouble(QStringLiteral("taxRate"));
    // Under LineRate::taxRate this returns in every case, so a rate of 0 stays 0 percent and the
    // line still counts for VAT. Under the other rule only a rate above 0 returns here.
    if (rules.lineRate == InvoiceReceiptRules::LineRate::taxRate || rate > 0)
        return rate <= 1 ? rate * 100 : rate;
    // llround rounds halves away from zero: 5.5 becomes 6, and anything below 0.5 becomes 0 and so
    // gives no rate.
    const qint64 whole = std::llround(VatByRate::rateFromTaxAndTotal(line.optionalDouble(QStringLiteral("tax")), total));
    if (whole <= 0)
        return std::nullopt;
    return double(whole);
}

ReceiptItem invoiceLine(const Json &entry, const QString &context, const InvoiceReceiptRules &rules) {
    const JsonReader line(entry, context);
    ReceiptItem item;
    item.productName = line.optionalString(QStringLiteral("productName"));
    // A missing quantity counts as 1. With truncation 2.7 reads as 2.
    item.quantity = rules.quantityTruncated ? line.optionalTruncatedInt(QStringLiteral("quantity"), 1)
                                            : line.optionalInt(QStringLiteral("quantity"), 1);
    item.unitPrice = line.optionalDouble(QStringLiteral("unitPrice"));
    // Computed, 3 pieces at 2.50 give 7.50 and the line's own "total" is not read.
    item.totalPrice = rules.lineTotal == InvoiceReceiptRules::LineTotal::computed
                          ? double(item.quantity) * item.unitPrice
                          : line.optionalDouble(QStringLiteral("total"));
    // Must follow totalPrice, because the rate may be worked out from that sum.
    item.taxRate = invoiceLineRate(line, rules, item.totalPrice);
    item.notes = line.nullableString(QStringLiteral("notes"));
    if (line.has(QStringLiteral("modifiers")))
        item.modifiers = invoiceModifiers(line, rules);
    return item;
}

// Only a missing "createdAt" falls back to `now`; one that is present but cannot be parsed throws,
// so a receipt never gets a made-up time.
QDateTime invoiceTime(const JsonReader &invoice, const InvoiceReceiptRules &rules, const QDateTime &now) {
    if (!invoice.has(QStringLiteral("createdAt")))
        return now;
    const QString text = invoice.requireString(QStringLiteral("createdAt"));
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid() && rules.dateWithoutMilliseconds)
        time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid())
        throw JsonReadError(invoicePath(invoice, rules, QStringLiteral("createdAt")) +
                            QStringLiteral(": not a date: ") + text);
    // The receipt shows the device's local time: 10:00 UTC becomes 12:00 on a device two hours
    // ahead. Qt takes a text without an offset as local time already.
    return time.toLocalTime();
}

BackendPrinterValues invoicePrinter(const JsonReader &invoice, const InvoiceReceiptRules &rules) {
    BackendPrinterValues values;
    const JsonValue printerJson = invoice.optionalObject(QStringLiteral("printer"));
    // Without a "printer" object the defaults of BackendPrinterValues go back untouched; the port
    // fallback below is for an object that lacks the port.
    if (!printerJson.is_object())
        return values;
    const JsonReader printer(printerJson, invoicePath(invoice, rules, QStringLiteral("printer")));
    values.ipAddress = printer.nullableString(QStringLiteral("ipAddress"));
    values.port = int(rules.portTruncated ? printer.optionalTruncatedInt(QStringLiteral("port"), 9100)
                                          : printer.optionalInt(QStringLiteral("port"), 9100));
    values.model = printer.nullableString(QStringLiteral("model"));
    return values;
}

} // namespace

// Needs no clock of its own: the caller passes `now`, which makes the result depend on the
// arguments alone.
InvoiceReceiptJob readInvoiceReceipt(const Json &json, const InvoiceReceiptRules &rules, const QDateTime &now) {
    const JsonReader invoice(json, rules.context);
    InvoiceReceiptJob job;
    CustomerReceipt &receipt = job.receipt;
    int index = 0;
    // The index serves only the error path: a bad value in the second entry is reported under
    // "items[1]".
    for (const Json &entry : invoice.optionalArray(QStringLiteral("items")))
        receipt.items.append(invoiceLine(entry, invoicePath(invoice, rules, QStringLiteral("items[%1]").arg(index++)), rules));

    // InvoicePdfPrintService::printInvoice treats this same "N/A" as no number, so the two texts
    // must stay alike.
    receipt.invoiceNumber = invoice.optionalString(QStringLiteral("invoiceNumber"), QStringLiteral("N/A"));
    receipt.subtotal = invoice.optionalDouble(QStringLiteral("subtotal"));
    receipt.tax = invoice.optionalDouble(QStringLiteral("tax"));
    receipt.total = invoice.optionalDouble(QStringLiteral("total"));
    receipt.timestamp = invoiceTime(invoice, rules, now);
    receipt.qrCodeData = invoice.nullableString(QStringLiteral("qrCodeData"));

    const JsonValue branchJson = invoice.optionalObject(QStringLiteral("branch"));
    if (branchJson.is_object()) {
        const JsonReader branch(branchJson, invoicePath(invoice, rules, QStringLiteral("branch")));
        receipt.companyName = branch.nullableString(QStringLiteral("name"));
        receipt.address = branch.nullableString(QStringLiteral("address"));
        receipt.phone = branch.nullableString(QStringLiteral("phone"));
        receipt.uid = branch.nullableString(QStringLiteral("uid"));
    }
    // Stands outside the block above, so buildCityLine also runs when the invoice has no branch
    // and then gets a value that is no object.
    receipt.cityLine = buildCityLine(branchJson);

    const JsonValue seat = invoice.optionalObject(QStringLiteral("seat"));
    // A missing seat and a seat without a name end in the same text, so the fallback is given
    // twice.
    receipt.tableName = seat.is_object() ? JsonReader(seat, invoicePath(invoice, rules, QStringLiteral("seat")))
                                               .optionalString(QStringLiteral("name"), QStringLiteral("Unbekannt"))
                                         : QStringLiteral("Unbekannt");
    const JsonValue staff = invoice.optionalObject(QStringLiteral("staff"));
    receipt.staffName = staff.is_object() ? JsonReader(staff, invoicePath(invoice, rules, QStringLiteral("staff")))
                                                .optionalString(QStringLiteral("name"), rules.staffFallback)
                                          : rules.staffFallback;

    const JsonValue customerJson = invoice.optionalObject(QStringLiteral("customer"));
    if (customerJson.is_object()) {
        const JsonReader customer(customerJson, invoicePath(invoice, rules, QStringLiteral("customer")));
        // The joined fields become an empty text when both parts are missing. Without a "customer"
        // object the whole block keeps the defaults of CustomerReceipt.
        receipt.customerName = invoiceJoined(customer, QStringLiteral("firstName"), QStringLiteral("lastName"));
        receipt.customerCompany = customer.nullableString(QStringLiteral("companyName"));
        receipt.customerStreet = invoiceJoined(customer, QStringLiteral("street"), QStringLiteral("houseNumber"));
        receipt.customerCity = invoiceJoined(customer, QStringLiteral("zip"), QStringLiteral("city"));
        receipt.customerVatNumber = customer.nullableString(QStringLiteral("vatNumber"));
    }
    // Read last, but a port of the wrong type still throws and costs the caller the whole receipt.
    job.printer = invoicePrinter(invoice, rules);
    return job;
}
