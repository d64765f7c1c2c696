/*
 * Converts an ingredient change of a cart line from and to JSON, with all four keys required and
 * always written.
 */
#include "core/models/cart_item_modifier.h"

#include "core/models/model_json.h"

using namespace ModelJson;

CartItemModifier CartItemModifier::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("CartItemModifier"));
    // The values fill the members in declaration order; reordering the struct would silently swap
    // the texts.
    return {r.requireString(QStringLiteral("id")), r.requireString(QStringLiteral("name")),
            r.requireDouble(QStringLiteral("price")), r.requireString(QStringLiteral("type"))};
}

Json CartItemModifier::toJson() const {
    Json out = Json::object();
    out["id"] = value(id);
    out["name"] = value(name);
    out["price"] = value(price);
    out["type"] = value(type);
    return out;
}
