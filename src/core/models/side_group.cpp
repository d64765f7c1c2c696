/*
 * Reads a side group from JSON and writes it back. Only "id" and "name" must be present; the other
 * keys fall back to a default or stay unset.
 */
#include "core/models/side_group.h"

#include "core/models/model_json.h"

using namespace ModelJson;

SideGroup SideGroup::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("SideGroup"));
    SideGroup group;
    group.id = r.requireString(QStringLiteral("id"));
    group.name = r.requireString(QStringLiteral("name"));
    // These fallbacks repeat the member defaults in the header, so change both together. A group
    // without limits reads as 0 to 1 selections.
    group.required = r.optionalBool(QStringLiteral("required"), false);
    group.minSelect = optionalInt(r, QStringLiteral("minSelect"), 0);
    group.maxSelect = optionalInt(r, QStringLiteral("maxSelect"), 1);
    group.freeQuantity = nullableInt(r, QStringLiteral("freeQuantity"));
    group.pricePerExtra = r.nullableDouble(QStringLiteral("pricePerExtra"));
    // Null and absent both become an empty list, and toJson then writes "sides" as an empty array,
    // not as null.
    group.sides = r.nullableStringList(QStringLiteral("sides")).value_or(QStringList());
    group.position = nullableInt(r, QStringLiteral("position"));
    return group;
}

Json SideGroup::toJson() const {
    Json out = Json::object();
    out["id"] = value(id);
    out["name"] = value(name);
    out["required"] = value(required);
    out["minSelect"] = value(minSelect);
    out["maxSelect"] = value(maxSelect);
    putIfSet(out, "freeQuantity", freeQuantity);
    putIfSet(out, "pricePerExtra", pricePerExtra);
    out["sides"] = value(sides);
    putIfSet(out, "position", position);
    return out;
}
