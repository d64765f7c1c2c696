#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>

// A category of the catalogue (a tab of the product grid).
struct Category {
    QString id;
    QString name;
    std::optional<QString> icon;
    std::optional<QString> color;
    int position = 0;
    bool isActive = true;
    std::optional<QString> defaultCourseSequenceId;

    static Category fromJson(JsonValue json);
    Json toJson() const;
    bool operator==(const Category &) const = default;
};
