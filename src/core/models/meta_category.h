#pragma once

#include "core/utils/json.h"

#include <QString>
#include <QStringList>
#include <optional>

// A named group of categories for the category bar.
struct MetaCategory {
    QString id;
    QString name;
    std::optional<QString> icon;
    std::optional<QString> color;
    QStringList categoryIds;
    int position = 0;
    bool isActive = true;

    static MetaCategory fromJson(JsonValue json);
    Json toJson() const;
    bool operator==(const MetaCategory &) const = default;
};
