/*
 * Converts a group of categories between JSON and its record. The id, name and list of category
 * ids are required.
 */
#include "core/models/meta_category.h"

#include "core/models/model_json.h"

using namespace ModelJson;

MetaCategory MetaCategory::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("MetaCategory"));
    MetaCategory m;
    m.id = r.requireString(QStringLiteral("id"));
    m.name = r.requireString(QStringLiteral("name"));
    m.icon = r.nullableString(QStringLiteral("icon"));
    m.color = r.nullableString(QStringLiteral("color"));
    m.categoryIds = r.requireStringList(QStringLiteral("categoryIds"));
    // This is the ModelJson helper, not the reader's own: it narrows to int and fails on a number
    // that does not fit.
    m.position = optionalInt(r, QStringLiteral("position"), 0);
    m.isActive = r.optionalBool(QStringLiteral("isActive"), true);
    return m;
}

Json MetaCategory::toJson() const {
    Json out = Json::object();
    out["id"] = value(id);
    out["name"] = value(name);
    // Unset icon and color are written as null, so both keys are present in the output.
    putOrNull(out, "icon", icon);
    putOrNull(out, "color", color);
    out["categoryIds"] = value(categoryIds);
    out["position"] = value(position);
    out["isActive"] = value(isActive);
    return out;
}
