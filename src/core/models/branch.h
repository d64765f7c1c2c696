#pragma once

#include "core/utils/json.h"

#include <QString>

// The full branch record of the map data.
struct Branch {
    QString id;
    QString name;
    QString address;
    QString zip;
    QString city;
    bool isDefault = false;
    bool isStorage = false;
    bool isKioskMode = false; // a kiosk branch goes straight to order entry

    static Branch fromJson(JsonValue json);
    // Always all eight keys.
    Json toJson() const;
    bool operator==(const Branch &) const = default;
};
