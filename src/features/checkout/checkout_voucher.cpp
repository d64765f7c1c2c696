/*
 * Builds the request body for a voucher check and turns the reply into an Outcome, without
 * touching screen state. A caller posts validationBody() and hands the reply and the same typed
 * code to readReply(), which ends in an Applied voucher, an error text or an exception.
 */
#include "features/checkout/checkout_voucher.h"

#include "core/utils/json_reader.h"

namespace CheckoutVoucher {

Json validationBody(const QString &typedCode, double orderTotal) {
    Json body = Json::object();
    body["code"] = typedCode.trimmed().toStdString();
    body["orderTotal"] = orderTotal;
    return body;
}

// The lambda takes the reply's "error" string for both kinds of refusal and falls back to
// rejectedText when there is none.
Outcome readReply(const HttpReply &reply, const QString &typedCode) {
    const bool isObject = reply.data.is_object();
    const auto errorOf = [&] {
        if (isObject) {
            const auto error = reply.data.find("error");
            if (error != reply.data.end() && error->is_string())
                return QString::fromStdString(error->get<std::string>());
        }
        return rejectedText;
    };
    // The object check comes before any find(), so a reply that is a list or plain text ends as a
    // refusal.
    if (reply.statusCode != 200 || !isObject)
        return Outcome{std::nullopt, errorOf()};
    const auto valid = reply.data.find("valid");
    if (valid == reply.data.end() || !valid->is_boolean() || !valid->get<bool>())
        return Outcome{std::nullopt, errorOf()};
    const JsonReader values(reply.data, QStringLiteral("voucher"));
    Applied applied;
    applied.redeemable = values.requireDouble(QStringLiteral("redeemableAmount"));
    // Without a code in the reply, " ab12 " typed becomes "AB12".
    applied.code = values.nullableString(QStringLiteral("code")).value_or(typedCode.trimmed().toUpper());
    applied.remainingValue = values.nullableDouble(QStringLiteral("remainingValue"));
    applied.type = values.nullableString(QStringLiteral("type"));
    return Outcome{applied, QString()};
}

// Lower-casing the name first lets "Gutschein" and "GUTSCHEIN" match alike.
std::optional<PaymentMethod> voucherMethod(const QList<PaymentMethod> &methods) {
    for (const PaymentMethod &method : methods) {
        if (method.name.toLower().contains(QStringLiteral("gutschein")))
            return method;
    }
    return std::nullopt;
}

} // namespace CheckoutVoucher
