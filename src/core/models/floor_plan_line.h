#pragma once

#include "core/utils/json.h"

#include <QString>
#include <optional>

// A wall or partition drawn on the floor plan of a room group.
struct FloorPlanLine {
    QString id;
    QString roomGroup;
    double startX = 0;
    double startY = 0;
    double endX = 0;
    double endY = 0;
    std::optional<QString> color;
    std::optional<double> thickness;
    std::optional<QString> label;

    static FloorPlanLine fromJson(JsonValue json);
    Json toJson() const;
    bool operator==(const FloorPlanLine &) const = default;
};
