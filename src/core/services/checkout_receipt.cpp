#include "core/services/checkout_receipt.h"

#include "core/services/printing/receipt_item_of.h"
#include "core/utils/currency_text.h"
#include "core/utils/json_reader.h"

#include <QStringList>
#include <algorithm>

namespace CheckoutReceipt {

namespace {

// A checkout reply names its lines' totals only through quantity and unit price, books VAT
// rates as fractions, may write its time without milliseconds, may send a nameless modifier,
// which is left out, and a printer port with a fraction, which is cut off.
InvoiceReceiptRules checkoutReplyRules() {
    return InvoiceReceiptRules{
        .context = QStringLiteral("checkout"),
        .nestedPathsNamed = false,
        .lineTotal = InvoiceReceiptRules::LineTotal::computed,
        .quantityTruncated = true,
        .lineRate = InvoiceReceiptRules::LineRate::taxRate,
        .dateWithoutMilliseconds = true,
        .modifierNameRequired = false,
        .portTruncated = true,
    };
}

} // namespace

QString paymentText(const Json &replyJson, const std::optional<QString> &methodName) {
    const JsonReader reply(replyJson, QStringLiteral("checkout"));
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
    Job job{readInvoiceReceipt(replyJson, checkoutReplyRules(), now), std::nullopt};
    CustomerReceipt &receipt = job.receipt;
    // A reply without lines prints the cart the screen booked.
    if (receipt.items.isEmpty() && screen.cart) {
        for (const CartItem &line : screen.cart->items)
            receipt.items.append(receiptItemOf(line, line.quantity, ReceiptLineTotal::withSides));
    }

    const std::optional<QString> voucherCode =
        reply.has(QStringLiteral("voucherCode")) ? reply.nullableString(QStringLiteral("voucherCode")) : screen.voucherCode;
    const double voucherAmount = reply.has(QStringLiteral("voucherDiscount"))
                                     ? reply.requireDouble(QStringLiteral("voucherDiscount"))
                                     : screen.voucherDiscount;
    // The voucher is a payment, shown under the total: the items and the booked VAT stay as the
    // backend booked them and still add up to the total.
    if (voucherAmount > 0)
        receipt.voucher = ReceiptVoucher{voucherCode, voucherAmount};

    if (job.printer.model)
        job.usbModel = printerModelFromStorageValue(job.printer.model);

    receipt.total = std::max(0.0, receipt.total);
    receipt.paymentMethod = paymentText(replyJson, screen.paymentMethodName);
    receipt.showTableName = !screen.isKioskMode;
    const JsonValue company = reply.optionalObject(QStringLiteral("companySettings"));
    if (company.is_object()) {
        const JsonReader settings(company, QStringLiteral("companySettings"));
        receipt.companyWebsite = settings.nullableString(QStringLiteral("website"));
        receipt.receiptFooterText = settings.nullableString(QStringLiteral("receiptFooterText"));
    }
    receipt.logoUrl = serverAddress + QStringLiteral("/api/pos/company-logo");
    return job;
}

Job buildFound(const Json &storedInvoice, const ScreenValues &screen, const std::optional<CompanySettings> &company,
               const QDateTime &now, const QString &serverAddress) {
    const JsonReader invoice(storedInvoice, QStringLiteral("order"));
    Json reply = storedInvoice;
    // A reply without lines prints the booked cart (see build).
    if (screen.cart && !screen.cart->items.isEmpty())
        reply.erase("items");
    // A stored invoice names its staff also as a key of its own.
    const QString staffName = invoice.optionalString(QStringLiteral("staffName"));
    if (!reply.contains("staff") && !staffName.isEmpty()) {
        Json staff = Json::object();
        staff["name"] = staffName.toStdString();
        reply["staff"] = std::move(staff);
    }
    reply.erase("companySettings");
    if (company) {
        Json settings = Json::object();
        settings["website"] = toJson(company->website);
        settings["receiptFooterText"] = toJson(company->receiptFooterText);
        reply["companySettings"] = std::move(settings);
    }
    return build(reply, screen, now, serverAddress);
}

} // namespace CheckoutReceipt
