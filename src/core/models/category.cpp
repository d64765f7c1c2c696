/*
 * Converts a category from and to JSON. Only id and name are required, and writing always puts out
 * all seven keys.
 */
#include "core/models/category.h"

#include "core/models/model_json.h"

using namespace ModelJson;

Category Category::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("Category"));
    Category c;
    c.id = r.requireString(QStringLiteral("id"));
    c.name = r.requireString(QStringLiteral("name"));
    c.icon = r.nullableString(QStringLiteral("icon"));
    c.color = r.nullableString(QStringLiteral("color"));
    c.position = optionalInt(r, QStringLiteral("position"), 0);
    // A missing flag means active, so only an explicit false switches a category off.
    c.isActive = r.optionalBool(QStringLiteral("isActive"), true);
    c.defaultCourseSequenceId = r.nullableString(QStringLiteral("defaultCourseSequenceId"));
    return c;
}

Json Category::toJson() const {
    Json out = Json::object();
    out["id"] = value(id);
    out["name"] = value(name);
    // Unlike the optional fields of a cart, an unset value keeps its key here and is written as
    // null.
    putOrNull(out, "icon", icon);
    putOrNull(out, "color", color);
    out["position"] = value(position);
    out["isActive"] = value(isActive);
    putOrNull(out, "defaultCourseSequenceId", defaultCourseSequenceId);
    return out;
}
