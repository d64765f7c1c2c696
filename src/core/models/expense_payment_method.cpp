/*
 * Reads payment methods for the expenses form, either one record or the whole list of a payments
 * reply.
 */
#include "core/models/expense_payment_method.h"

#include "core/models/payment_method.h"
#include "core/utils/json_reader.h"

ExpensePaymentMethod ExpensePaymentMethod::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("ExpensePaymentMethod"));
    ExpensePaymentMethod m;
    m.id = r.requireString(QStringLiteral("id"));
    m.name = r.requireString(QStringLiteral("name"));
    m.isDefault = r.optionalBool(QStringLiteral("isDefault"));
    m.isCash = r.optionalBool(QStringLiteral("isCash"));
    m.isCard = r.optionalBool(QStringLiteral("isCard"));
    return m;
}

QList<ExpensePaymentMethod> ExpensePaymentMethod::listFromReply(JsonValue body) {
    QList<ExpensePaymentMethod> methods;
    // paymentMethodList finds the entries in the reply. An entry without id or name fails the
    // whole list, as nothing is caught here.
    for (JsonValue element : paymentMethodList(body))
        methods.append(fromJson(element));
    return methods;
}
