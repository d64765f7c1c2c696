#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QString>
#include <optional>

// A sub-option chosen for a side of a cart line.
struct CartItemSideSubOption {
    QString id;
    QString name;
    double price = 0;

    static CartItemSideSubOption fromJson(JsonValue json);
    Json toJson() const;
    bool operator==(const CartItemSideSubOption &) const = default;
};

// A side chosen for a cart line; its price is per unit of the line.
struct CartItemSide {
    QString id;
    QString name;
    double price = 0;
    std::optional<QString> groupId;
    std::optional<QString> groupName;
    std::optional<QList<CartItemSideSubOption>> subOptions;

    static CartItemSide fromJson(JsonValue json);
    Json toJson() const;
    bool operator==(const CartItemSide &) const = default;
};
