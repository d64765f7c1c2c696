#pragma once

#include "core/auth/staff_identity.h"
#include "core/models/payment_method.h"
#include "core/services/printing/customer_receipt.h"
#include "core/utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The voucher sale's decisions as pure functions: the amount typed, the methods offered, the
// sale request and the voucher receipt.
namespace VoucherSaleRules {

// The amount field: "25,5" and "25.5" are 25.5; anything that does not read as a number is 0.
double parseAmount(const QString &text);

// The enabled methods in the backend's order and the one chosen at first: the first default,
// else the first method, else none.
struct MethodChoice {
    QList<PaymentMethod> methods;
    std::optional<PaymentMethod> selected;
};
MethodChoice offeredMethods(const QList<PaymentMethod> &all);

// POST "/api/pos/voucher/sell": type, amount, paymentId, branchId, staffId, staffName,
// customerName and customerEmail (null when empty; otherwise as typed), in this order.
struct Sale {
    QString type; // "value" or "percentage"
    double amount = 0;
    QString paymentId;
    QString customerName;
    QString customerEmail;
};
Json saleBody(const Sale &sale, const QString &branchId, const StaffIdentity &staff);

// The receipt of a sold voucher from the sale's reply and the branch's record. Raises
// JsonReadError when the reply or the record holds a value of the wrong type.
struct ReceiptInputs {
    double formAmount = 0;                  // the amount as typed, when the reply has none
    std::optional<QString> paymentName;     // the chosen method
    std::optional<Json> branch;             // the backend's record of the branch
    QString staffName;
    QDateTime now;
    bool showTableName = true;
    QString baseUrl;                        // the backend's address, for the logo
};
inline const QString receiptTableName = QStringLiteral("Gutscheinverkauf");
inline const QString receiptFooter = QStringLiteral("Bitte Gutschein-Code auf die Karte schreiben.");
CustomerReceipt voucherReceipt(const Json &reply, const ReceiptInputs &inputs);

} // namespace VoucherSaleRules
