#pragma once

#include "core/models/payment_method.h"
#include "core/network/http_reply.h"
#include "core/utils/json.h"

#include <QList>
#include <QString>
#include <optional>

// Checking a voucher code against the bill, as pure functions of the request and the reply.
namespace CheckoutVoucher {

inline const QString emptyCodeText = QStringLiteral("Bitte Gutschein-Code eingeben.");
inline const QString rejectedText = QStringLiteral("Gutschein ungültig.");
inline const QString failureText = QStringLiteral("Fehler beim Prüfen des Gutscheins.");

// POST "/api/pos/voucher/validate": the code trimmed (its case kept) and the bill's gross total.
Json validationBody(const QString &typedCode, double orderTotal);

struct Applied {
    QString code;
    double redeemable = 0;
    std::optional<double> remainingValue;
    std::optional<QString> type;
};
// Either the voucher that applies, or the backend's reason (or "Gutschein ungültig.").
struct Outcome {
    std::optional<Applied> applied;
    QString error;
};
// Only status 200 with "valid" true accepts; then "redeemableAmount" must be a number (raises
// JsonReadError otherwise). A missing "code" is the typed one in capitals.
Outcome readReply(const HttpReply &reply, const QString &typedCode);

// The method a voucher covering the whole bill selects: the first whose name has "gutschein".
std::optional<PaymentMethod> voucherMethod(const QList<PaymentMethod> &methods);

} // namespace CheckoutVoucher
