#pragma once

#include "core/utils/json.h"

#include <QString>

// An added or removed ingredient of a cart line.
struct CartItemModifier {
    QString id;
    QString name;
    double price = 0;
    QString type; // "addition" adds the ingredient; any other value removes it

    bool isAddition() const { return type == QStringLiteral("addition"); }

    static CartItemModifier fromJson(JsonValue json);
    Json toJson() const;
    bool operator==(const CartItemModifier &) const = default;
};
