#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QString>

// A payment method as the order history offers it when an invoice's method is changed: only
// its id and name are kept. The reply is read strictly: "payments" must be a list, every method
// must carry "id" and "name" as texts and "isCash", "isCard" and "isDefault" as booleans (not
// kept), or the whole list fails.
struct OrderHistoryPaymentMethod {
    QString id;
    QString name;

    static OrderHistoryPaymentMethod fromJson(JsonValue json);
    static QList<OrderHistoryPaymentMethod> listFromReply(JsonValue body);

    bool operator==(const OrderHistoryPaymentMethod &) const = default;
};
