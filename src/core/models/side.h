#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QString>
#include <optional>

// A choice under a side (e.g. the kind of dressing).
struct SideSubOption {
    QString id;
    QString name;
    std::optional<double> priceModifier;

    static SideSubOption fromJson(JsonValue json);
    Json toJson() const;
    bool operator==(const SideSubOption &) const = default;
};

// An extra or side dish that a product can carry.
struct Side {
    QString id;
    QString name;
    double price = 0;
    double tax = 0;
    std::optional<double> priceModifier;
    std::optional<QList<SideSubOption>> subOptions;
    std::optional<QString> subOptionsSelectMode;
    std::optional<int> subOptionsFreeQuantity;
    std::optional<QString> groupName;

    bool isSingleSelect() const { return subOptionsSelectMode == QStringLiteral("single"); }
    bool hasSubOptions() const { return subOptions && !subOptions->isEmpty(); }

    static Side fromJson(JsonValue json);
    Json toJson() const;
    bool operator==(const Side &) const = default;
};
