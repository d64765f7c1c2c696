#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>

// A section or room of a branch; seats name it by id.
struct Section {
    QString id;
    QString name;
    QString shortcut;
    QString branch; // id of the section's branch
    bool active = true;
    std::optional<QString> roomGroup;
    std::optional<QString> roomGroupName;
    std::optional<QString> color;

    static Section fromJson(JsonValue json);
    Json toJson() const;
    bool operator==(const Section &) const = default;
};
