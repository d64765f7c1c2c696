/*
 * Turns the backend's checkout reply and the values still on the screen into one print job: the
 * receipt, the printer's address and its USB model. build() reads the reply section by section and
 * lets the reply win; the screen's cart, voucher and payment method name fill in where the reply
 * has none. Absent sections leave their fields at the defaults or at fixed placeholder texts. A
 * value that cannot be read throws, so the caller gets a complete job or none.
 */
#include "features/checkout/checkout_receipt.h"

#include "core/services/printing/receipt_city_line.h"
#include "core/services/printing/receipt_item_of.h"
#include "core/utils/currency_text.h"
#include "core/utils/json_reader.h"

#include <QStringList>
#include <algorithm>

namespace CheckoutReceipt {

namespace {

// objectOf() returns a reference, so the "absent" answer needs an object that outlives the call.
const Json nullJson;

// The object under `key`, or null when absent; another type fails.
const Json &objectOf(const JsonReader &reader, const QString &key) {
    // Callers test the result with is_object() before they read from it.
    return reader.has(key) ? reader.requireObject(key).tree() : nullJson;
}

// The non-blank parts, joined by one blank.
std::optional<QString> joined(const JsonReader &reader, const QString &first, const QString &second) {
    // With both parts blank the result is an empty text, not an empty optional. " Anna " and ""
    // give "Anna", without a trailing blank.
    QStringList parts;
    for (const QString &key : {first, second}) {
        const QString part = reader.optionalString(key).trimmed();
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QLatin1Char(' '));
}

ReceiptItem replyLine(const Json &entry, int index) {
    // The index becomes part of the reader's context: the third line is "items[2]".
    const JsonReader line(entry, QStringLiteral("items[%1]").arg(index));
    ReceiptItem item;
    item.productName = line.optionalString(QStringLiteral("productName"));
    // A line without a quantity counts as one piece.
    item.quantity = line.optionalTruncatedInt(QStringLiteral("quantity"), 1);
    item.unitPrice = line.optionalDouble(QStringLiteral("unitPrice"));
    // Calculated here from the two values above: 3 × 4.50 gives 13.50. The modifiers' prices read
    // below do not enter it.
    item.totalPrice = double(item.quantity) * item.unitPrice;
    // Invoices carry the rate as a fraction (0.1), carts in percent (10).
    const double rate = line.optionalDouble(QStringLiteral("taxRate"));
    // The size of the number decides the unit: 0.2 becomes 20, while 10 stays 10. The limit itself
    // counts as a fraction, so exactly 1 becomes 100.
    item.taxRate = rate <= 1 ? rate * 100 : rate;
    item.notes = line.nullableString(QStringLiteral("notes"));
    // Without the key the item keeps its default modifiers; an empty array sets an empty list.
    if (line.has(QStringLiteral("modifiers"))) {
        QList<ReceiptSide> modifiers;
        const Json &list = line.requireArray(QStringLiteral("modifiers"));
        for (const Json &value : list) {
            const JsonReader modifier(value, line.contextFor(QStringLiteral("modifiers")));
            const QString name = modifier.optionalString(QStringLiteral("name"));
            // A modifier without a name is left out together with its price.
            if (!name.isEmpty())
                modifiers.append(ReceiptSide{name, modifier.optionalDouble(QStringLiteral("price"))});
        }
        item.modifiers = modifiers;
    }
    return item;
}

QList<ReceiptItem> lines(const JsonReader &reply, const std::optional<Cart> &cart) {
    QList<ReceiptItem> items;
    const Json &replyItems = reply.optionalArray(QStringLiteral("items"));
    // The lines come from one source, never from a mix: a single line in the reply is enough for
    // the screen's cart to be ignored. A missing or empty array falls back to the cart, and
    // without a cart the receipt has no lines.
    if (!replyItems.empty()) {
        int index = 0;
        for (const Json &entry : replyItems)
            items.append(replyLine(entry, index++));
        return items;
    }
    if (cart) {
        // Each cart line goes in with its full quantity and a total that includes its sides.
        for (const CartItem &line : cart->items)
            items.append(receiptItemOf(line, line.quantity, ReceiptLineTotal::withSides));
    }
    return items;
}

// A reply without a creation time gets the caller's clock. A time that is present but unreadable
// throws instead, so a receipt does not quietly carry the wrong moment.
QDateTime receiptTime(const JsonReader &reply, const QDateTime &now) {
    if (!reply.has(QStringLiteral("createdAt")))
        return now;
    const QString text = reply.requireString(QStringLiteral("createdAt"));
    // The form with milliseconds is tried first, then the plain ISO form for texts the first one
    // rejects.
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid())
        throw JsonReadError(QStringLiteral("createdAt: not a date: ") + text);
    // The receipt shows the till's local time: 12:00 UTC becomes 14:00 in a zone two hours ahead.
    // A text without an offset is read as local time and stays as it is.
    return time.toLocalTime();
}

} // namespace

QString paymentText(const Json &replyJson, const std::optional<QString> &methodName) {
    const JsonReader reply(replyJson, QStringLiteral("checkout"));
    // Splits in the reply outrank the method name from the screen. They are listed in the reply's
    // order, each as its method and amount, joined by " + "; a split without a method still shows
    // its amount.
    const Json &splits = reply.optionalArray(QStringLiteral("paymentSplits"));
    if (splits.empty())
        return methodName.value_or(QStringLiteral("Unbekannt"));
    QStringList parts;
    for (const Json &value : splits) {
        const JsonReader split(value, reply.contextFor(QStringLiteral("paymentSplits")));
        parts.append(split.optionalString(QStringLiteral("paymentMethod"), QStringLiteral("Unbekannt")) +
                     QStringLiteral(" €") + formatAmount(split.optionalDouble(QStringLiteral("amount"))));
    }
    return parts.join(QStringLiteral(" + "));
}

Job build(const Json &replyJson, const ScreenValues &screen, const QDateTime &now, const QString &serverAddress) {
    const JsonReader reply(replyJson, QStringLiteral("checkout"));
    Job job;
    // A reference into the job, so filling the receipt fills what is returned.
    CustomerReceipt &receipt = job.receipt;
    receipt.items = lines(reply, screen.cart);

    // Code and amount fall back separately: a reply with just a discount is combined with the code
    // from the screen.
    const std::optional<QString> voucherCode =
        reply.has(QStringLiteral("voucherCode")) ? reply.nullableString(QStringLiteral("voucherCode")) : screen.voucherCode;
    // A discount in the reply counts even when it is 0: with 0 in the reply and 5 on the screen,
    // no voucher is printed.
    const double voucherAmount = reply.has(QStringLiteral("voucherDiscount"))
                                     ? reply.requireDouble(QStringLiteral("voucherDiscount"))
                                     : screen.voucherDiscount;
    // The voucher is a payment, shown under the total: the items and the booked VAT stay as the
    // backend booked them and still add up to the total.
    if (voucherAmount > 0)
        receipt.voucher = ReceiptVoucher{voucherCode, voucherAmount};

    const Json &printer = objectOf(reply, QStringLiteral("printer"));
    if (printer.is_object()) {
        const JsonReader values(printer, QStringLiteral("printer"));
        job.printer.ipAddress = values.nullableString(QStringLiteral("ipAddress"));
        // The port falls back on its own, so a reply can name an address without a port.
        job.printer.port = int(values.optionalTruncatedInt(QStringLiteral("port"), 9100));
        job.printer.model = values.nullableString(QStringLiteral("model"));
        // The USB model is derived from the same stored text; without one it keeps the job's
        // default.
        if (job.printer.model)
            job.usbModel = printerModelFromStorageValue(job.printer.model);
    }

    receipt.subtotal = reply.optionalDouble(QStringLiteral("subtotal"));
    receipt.tax = reply.optionalDouble(QStringLiteral("tax"));
    // A negative total is printed as 0: -2 becomes 0. Subtotal and tax are taken over unchanged.
    receipt.total = std::max(0.0, reply.optionalDouble(QStringLiteral("total")));
    // Gets the raw reply, because paymentText() sets up its own reader and can be called without
    // build().
    receipt.paymentMethod = paymentText(replyJson, screen.paymentMethodName);

    const Json &customerJson = objectOf(reply, QStringLiteral("customer"));
    if (customerJson.is_object()) {
        const JsonReader customer(customerJson, QStringLiteral("customer"));
        receipt.customerName = joined(customer, QStringLiteral("firstName"), QStringLiteral("lastName"));
        receipt.customerCompany = customer.nullableString(QStringLiteral("companyName"));
        receipt.customerStreet = joined(customer, QStringLiteral("street"), QStringLiteral("houseNumber"));
        receipt.customerCity = joined(customer, QStringLiteral("zip"), QStringLiteral("city"));
        receipt.customerVatNumber = customer.nullableString(QStringLiteral("vatNumber"));
    }

    const Json &branchJson = objectOf(reply, QStringLiteral("branch"));
    if (branchJson.is_object()) {
        const JsonReader branch(branchJson, QStringLiteral("branch"));
        receipt.companyName = branch.nullableString(QStringLiteral("name"));
        receipt.address = branch.nullableString(QStringLiteral("address"));
        receipt.phone = branch.nullableString(QStringLiteral("phone"));
        receipt.uid = branch.nullableString(QStringLiteral("uid"));
    }
    // Called outside the block above, so it receives the null value when the reply has no branch.
    receipt.cityLine = buildCityLine(branchJson);
    receipt.invoiceNumber = reply.optionalString(QStringLiteral("invoiceNumber"), QStringLiteral("N/A"));
    const Json &seat = objectOf(reply, QStringLiteral("seat"));
    // A missing seat and a seat without a name end in the same placeholder. The name is filled in
    // kiosk mode too; showTableName below decides whether it is shown.
    receipt.tableName = seat.is_object() ? JsonReader(seat, QStringLiteral("seat"))
                                               .optionalString(QStringLiteral("name"), QStringLiteral("Unbekannt"))
                                         : QStringLiteral("Unbekannt");
    const Json &staff = objectOf(reply, QStringLiteral("staff"));
    receipt.staffName = staff.is_object() ? JsonReader(staff, QStringLiteral("staff"))
                                                .optionalString(QStringLiteral("name"), QStringLiteral("N/A"))
                                          : QStringLiteral("N/A");
    receipt.timestamp = receiptTime(reply, now);
    receipt.showTableName = !screen.isKioskMode;
    receipt.qrCodeData = reply.nullableString(QStringLiteral("qrCodeData"));
    const Json &company = objectOf(reply, QStringLiteral("companySettings"));
    if (company.is_object()) {
        const JsonReader settings(company, QStringLiteral("companySettings"));
        receipt.companyWebsite = settings.nullableString(QStringLiteral("website"));
        receipt.receiptFooterText = settings.nullableString(QStringLiteral("receiptFooterText"));
    }
    // Joined without a separator, so the server address must come without a trailing slash.
    // Nothing is loaded here; the job just carries the address.
    receipt.logoUrl = serverAddress + QStringLiteral("/api/pos/company-logo");
    return job;
}

} // namespace CheckoutReceipt
