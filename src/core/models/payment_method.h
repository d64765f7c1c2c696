#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>

// A payment method of the business (cash, card, terminal-backed).
struct PaymentMethod {
    QString id;
    QString name;
    bool isDefault = false;
    bool isCash = false;
    bool isCard = false;
    bool isDisabled = false;
    bool isSumUp = false;
    std::optional<QString> terminalProvider;
    std::optional<QString> icon;

    static PaymentMethod fromJson(JsonValue json);

    // Which terminal takes the payment: the method's own provider when set, else "sumup" for
    // SumUp methods; none means the payment is taken by hand.
    std::optional<QString> resolvedTerminalProvider() const;
};

// The list of methods inside a payments reply: a bare list, or an object whose "payments" is a
// list, null or absent (both empty). Anything else fails. Refers into `body`: keep it alive.
JsonValue paymentMethodList(JsonValue body);
