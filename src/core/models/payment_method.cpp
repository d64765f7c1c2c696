/*
 * Reads a payment method, of which only id and name are required, and picks the terminal that
 * takes its payments. paymentMethodList only finds the array inside a reply and leaves its
 * elements unread, so a malformed method shows up when fromJson is run on it.
 */
#include "core/models/payment_method.h"

#include "core/utils/json_reader.h"

PaymentMethod PaymentMethod::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("PaymentMethod"));
    PaymentMethod m;
    m.id = r.requireString(QStringLiteral("id"));
    m.name = r.requireString(QStringLiteral("name"));
    m.isDefault = r.optionalBool(QStringLiteral("isDefault"));
    m.isCash = r.optionalBool(QStringLiteral("isCash"));
    m.isCard = r.optionalBool(QStringLiteral("isCard"));
    m.isDisabled = r.optionalBool(QStringLiteral("isDisabled"));
    m.isSumUp = r.optionalBool(QStringLiteral("isSumUp"));
    m.terminalProvider = r.nullableString(QStringLiteral("terminalProvider"));
    m.icon = r.nullableString(QStringLiteral("icon"));
    // Not kept, but a reply that sends them with another type is not one we understand.
    r.optionalBool(QStringLiteral("isTip"));
    r.optionalBool(QStringLiteral("isExpense"));
    return m;
}

std::optional<QString> PaymentMethod::resolvedTerminalProvider() const {
    // An empty provider counts as unset: "" together with isSumUp still gives "sumup". A provider
    // with text wins over the flag.
    if (terminalProvider && !terminalProvider->isEmpty())
        return terminalProvider;
    if (isSumUp)
        return QStringLiteral("sumup");
    return std::nullopt;
}

JsonValue paymentMethodList(JsonValue body) {
    // A bare list has no keys to look up, so it is returned before a reader is put on the body.
    if (body.is_array())
        return body;
    const JsonReader reader(body, QStringLiteral("payments reply"));
    return reader.optionalArray(QStringLiteral("payments"));
}
