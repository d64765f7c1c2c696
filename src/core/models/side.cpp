/*
 * Reads sides and their nested sub-options from JSON and writes them back under the same keys.
 * Required keys throw when missing, while optional ones stay unset in the object and are written
 * through putIfSet.
 */
#include "core/models/side.h"

#include "core/models/model_json.h"

using namespace ModelJson;

SideSubOption SideSubOption::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("SideSubOption"));
    // The values fill the members by position, so their order must match the declaration. Swapping
    // the first two would still compile, as both are strings.
    return {r.requireString(QStringLiteral("id")), r.requireString(QStringLiteral("name")),
            r.nullableDouble(QStringLiteral("priceModifier"))};
}

Json SideSubOption::toJson() const {
    Json out = Json::object();
    out["id"] = value(id);
    out["name"] = value(name);
    putIfSet(out, "priceModifier", priceModifier);
    return out;
}

Side Side::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("Side"));
    Side side;
    side.id = r.requireString(QStringLiteral("id"));
    side.name = r.requireString(QStringLiteral("name"));
    side.price = r.requireDouble(QStringLiteral("price"));
    side.tax = r.requireDouble(QStringLiteral("tax"));
    side.priceModifier = r.nullableDouble(QStringLiteral("priceModifier"));
    // The list itself is optional, so "no list" and "empty list" remain different values for
    // operator==, though hasSubOptions() is false for both.
    side.subOptions = nullableList<SideSubOption>(r, QStringLiteral("subOptions"));
    side.subOptionsSelectMode = r.nullableString(QStringLiteral("subOptionsSelectMode"));
    // This is the ModelJson function that takes the reader, not the reader's own method; the field
    // is an int, not a qint64.
    side.subOptionsFreeQuantity = nullableInt(r, QStringLiteral("subOptionsFreeQuantity"));
    side.groupName = r.nullableString(QStringLiteral("groupName"));
    return side;
}

Json Side::toJson() const {
    Json out = Json::object();
    out["id"] = value(id);
    out["name"] = value(name);
    out["price"] = value(price);
    out["tax"] = value(tax);
    putIfSet(out, "priceModifier", priceModifier);
    putIfSet(out, "subOptions", subOptions);
    putIfSet(out, "subOptionsSelectMode", subOptionsSelectMode);
    putIfSet(out, "subOptionsFreeQuantity", subOptionsFreeQuantity);
    putIfSet(out, "groupName", groupName);
    return out;
}
