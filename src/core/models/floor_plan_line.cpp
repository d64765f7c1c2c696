/*
 * Converts a floor plan line between JSON and its record. The ids and both end points are
 * required; colour, thickness and label may be absent.
 */
#include "core/models/floor_plan_line.h"

#include "core/models/model_json.h"

using namespace ModelJson;

FloorPlanLine FloorPlanLine::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("FloorPlanLine"));
    FloorPlanLine line;
    line.id = r.requireString(QStringLiteral("id"));
    line.roomGroup = r.requireString(QStringLiteral("roomGroup"));
    line.startX = r.requireDouble(QStringLiteral("startX"));
    line.startY = r.requireDouble(QStringLiteral("startY"));
    line.endX = r.requireDouble(QStringLiteral("endX"));
    line.endY = r.requireDouble(QStringLiteral("endY"));
    line.color = r.nullableString(QStringLiteral("color"));
    line.thickness = r.nullableDouble(QStringLiteral("thickness"));
    line.label = r.nullableString(QStringLiteral("label"));
    return line;
}

Json FloorPlanLine::toJson() const {
    Json out = Json::object();
    out["id"] = value(id);
    out["roomGroup"] = value(roomGroup);
    out["startX"] = value(startX);
    out["startY"] = value(startY);
    out["endX"] = value(endX);
    out["endY"] = value(endY);
    // Unset values leave their key out instead of writing null. A thickness of 0 is a set value
    // and is written, so reading the result back gives an equal record.
    putIfSet(out, "color", color);
    putIfSet(out, "thickness", thickness);
    putIfSet(out, "label", label);
    return out;
}
