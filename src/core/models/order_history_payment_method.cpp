/*
 * Reads the payments reply into a list and answers from that list whether an invoice was paid by
 * card. listFromReply takes the "payments" array and hands each element to fromJson, so the first
 * element with a missing or mistyped key ends the whole read. paidByCard works on the finished
 * list and needs no reply.
 */
#include "core/models/order_history_payment_method.h"

#include "core/utils/json_reader.h"

#include <algorithm>

OrderHistoryPaymentMethod OrderHistoryPaymentMethod::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("OrderHistoryPaymentMethod"));
    OrderHistoryPaymentMethod m;
    m.id = r.requireString(QStringLiteral("id"));
    m.name = r.requireString(QStringLiteral("name"));
    m.isCard = r.requireBool(QStringLiteral("isCard"));
    // Required, though not kept: a method without them is not one this screen understands.
    r.requireBool(QStringLiteral("isCash"));
    r.requireBool(QStringLiteral("isDefault"));
    return m;
}

QList<OrderHistoryPaymentMethod> OrderHistoryPaymentMethod::listFromReply(JsonValue body) {
    const JsonReader reply(body, QStringLiteral("payments reply"));
    QList<OrderHistoryPaymentMethod> methods;
    for (JsonValue element : reply.requireArray(QStringLiteral("payments")))
        methods.append(fromJson(element));
    return methods;
}

bool OrderHistoryPaymentMethod::paidByCard(const QList<OrderHistoryPaymentMethod> &methods,
                                           const QString &paymentMethod) {
    // The name comparison is case-sensitive, so "card" does not match "Card". Among methods
    // sharing a name one card entry is enough; an empty list or an unlisted name gives false.
    return std::any_of(methods.cbegin(), methods.cend(), [&paymentMethod](const OrderHistoryPaymentMethod &method) {
        return method.isCard && method.name == paymentMethod;
    });
}
