#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QString>

// A payment method as the expenses form offers it: how an expense was paid. Reads only the keys
// it uses and ignores every other, so a payment method the checkout cannot use (a new terminal
// kind, a changed flag) still appears here.
struct ExpensePaymentMethod {
    QString id;
    QString name;
    bool isDefault = false;
    bool isCash = false;
    bool isCard = false;

    static ExpensePaymentMethod fromJson(JsonValue json);
    // The methods of a payments reply, in its order.
    static QList<ExpensePaymentMethod> listFromReply(JsonValue body);

    bool operator==(const ExpensePaymentMethod &) const = default;
};
