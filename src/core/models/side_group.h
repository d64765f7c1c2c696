#pragma once

#include "core/utils/json.h"

#include <QString>
#include <QStringList>
#include <optional>

// A group of sides offered on a product, with its selection limits.
struct SideGroup {
    QString id;
    QString name;
    bool required = false;
    int minSelect = 0;
    int maxSelect = 1;
    std::optional<int> freeQuantity;
    std::optional<double> pricePerExtra;
    QStringList sides;
    std::optional<int> position;

    static SideGroup fromJson(JsonValue json);
    Json toJson() const;
    bool operator==(const SideGroup &) const = default;
};
