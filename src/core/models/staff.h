#pragma once

#include "core/utils/json.h"

#include <QString>

// A staff member of the branch as the map data lists them (no PIN here).
struct Staff {
    QString id;
    QString firstName;
    QString lastName;

    // First letters of the trimmed first and last name, upper-cased; "?" when both are blank.
    QString initials() const;

    static Staff fromJson(JsonValue json);
    Json toJson() const;
    bool operator==(const Staff &) const = default;
};
