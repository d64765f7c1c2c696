#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QString>

// A payment method as the order history knows it: offered when an invoice's method is changed,
// and asked whether a cancelled invoice was paid by card (its money then stays on the guest's
// card until it is refunded at the terminal). The reply is read strictly: "payments" must be a
// list, every method must carry "id" and "name" as texts and "isCash", "isCard" and "isDefault"
// as booleans ("isCash" and "isDefault" not kept), or the whole list fails.
struct OrderHistoryPaymentMethod {
    QString id;
    QString name;
    bool isCard = false;

    static OrderHistoryPaymentMethod fromJson(JsonValue json);
    static QList<OrderHistoryPaymentMethod> listFromReply(JsonValue body);
    // Whether an invoice whose payment method reads `paymentMethod` was paid by card: a method
    // of that exact name is a card method.
    static bool paidByCard(const QList<OrderHistoryPaymentMethod> &methods, const QString &paymentMethod);

    bool operator==(const OrderHistoryPaymentMethod &) const = default;
};
