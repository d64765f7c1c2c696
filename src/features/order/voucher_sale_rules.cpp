/*
 * Turns what staff typed into the sale request, and the sale's answer into a printable receipt.
 * The functions keep no state between calls: amount and payment method are settled first, the
 * request body is built from them, and the receipt is made once a reply, or a sale found later in
 * its place, is at hand. Missing values get fallbacks here, so callers need not fill gaps first.
 */
#include "features/order/voucher_sale_rules.h"

#include "core/services/printing/receipt_city_line.h"
#include "core/utils/json_reader.h"

#include <cmath>

namespace VoucherSaleRules {

// 0 doubles as the answer for unusable text, which the sale refuses because it wants more than 0.
// "1.234,50" becomes "1.234.50", does not parse and gives 0; "inf" and "nan" do parse, so the
// finite check turns them into 0 too.
double parseAmount(const QString &text) {
    QString normalised = text;
    normalised.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double amount = normalised.trimmed().toDouble(&ok);
    return ok && std::isfinite(amount) ? amount : 0.0;
}

MethodChoice offeredMethods(const QList<PaymentMethod> &all) {
    MethodChoice choice;
    for (const PaymentMethod &method : all) {
        if (!method.isDisabled)
            choice.methods.append(method);
    }
    // Runs over the filtered list, so a disabled default is never preselected; with two defaults
    // the earlier one wins.
    for (const PaymentMethod &method : choice.methods) {
        if (method.isDefault) {
            choice.selected = method;
            break;
        }
    }
    if (!choice.selected && !choice.methods.isEmpty())
        choice.selected = choice.methods.first();
    return choice;
}

Json saleBody(const Sale &sale, const QString &branchId, const StaffIdentity &staff) {
    const auto textOrNull = [](const QString &text) { return text.isEmpty() ? Json(nullptr) : toJson(text); };
    Json body = Json::object();
    body["type"] = sale.type.toStdString();
    body["amount"] = sale.amount;
    body["paymentId"] = sale.paymentId.toStdString();
    // Branch and staff go out as paths, not bare ids: branch "7" is sent as "/branch/7".
    body["branchId"] = (QStringLiteral("/branch/") + branchId).toStdString();
    body["staffId"] = (QStringLiteral("/staff/") + staff.id).toStdString();
    body["staffName"] = staff.name.toStdString();
    body["customerName"] = textOrNull(sale.customerName);
    body["customerEmail"] = textOrNull(sale.customerEmail);
    return body;
}

CustomerReceipt voucherReceipt(const Json &replyJson, const ReceiptInputs &inputs) {
    const JsonReader reply(replyJson, QStringLiteral("voucher sale"));
    const std::optional<QString> code = reply.nullableString(QStringLiteral("code"));
    // The reply's amount wins over the typed one: typed 50 and answered 45 prints 45.
    const double amount = reply.nullableDouble(QStringLiteral("amount")).value_or(inputs.formAmount);

    CustomerReceipt receipt;
    if (inputs.branch) {
        const JsonReader branch(*inputs.branch, QStringLiteral("branch"));
        receipt.companyName = branch.nullableString(QStringLiteral("name"));
        receipt.address = branch.nullableString(QStringLiteral("address"));
        receipt.phone = branch.nullableString(QStringLiteral("phone"));
        receipt.uid = branch.nullableString(QStringLiteral("uid"));
        if (!receipt.uid)
            receipt.uid = branch.nullableString(QStringLiteral("vatNo"));
        receipt.cityLine = buildCityLine(*inputs.branch);
    }
    receipt.subtotal = amount;
    receipt.tax = 0.0;
    receipt.total = amount;
    // Falls back in steps: the invoice number, else the voucher code, else "N/A".
    receipt.invoiceNumber =
        reply.nullableString(QStringLiteral("invoiceNumber")).value_or(code.value_or(QStringLiteral("N/A")));
    receipt.paymentMethod = inputs.paymentName.value_or(QStringLiteral("Unbekannt"));
    receipt.showTableName = inputs.showTableName;
    receipt.staffName = inputs.staffName;
    receipt.tableName = receiptTableName;
    receipt.timestamp = inputs.now;
    receipt.logoUrl = inputs.baseUrl + QStringLiteral("/api/pos/company-logo");
    receipt.receiptFooterText = receiptFooter;

    ReceiptItem line;
    // Without a code the trim removes the trailing space and leaves "Gutschein".
    line.productName = (QStringLiteral("Gutschein ") + code.value_or(QString())).trimmed();
    line.quantity = 1;
    line.unitPrice = amount;
    line.totalPrice = amount;
    line.notes = QStringLiteral("Gutschein-Code: ") + code.value_or(QStringLiteral("-"));
    receipt.items.append(line);
    return receipt;
}

} // namespace VoucherSaleRules
