/*
 * Converts the sides of a cart line, and the sub-options nested in them, from and to JSON. A
 * sub-option has only required keys, while a side's group and sub-options may be absent and are
 * then left out on writing.
 */
#include "core/models/cart_item_side.h"

#include "core/models/model_json.h"

using namespace ModelJson;

CartItemSideSubOption CartItemSideSubOption::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("CartItemSideSubOption"));
    // Filled by position, so this order must follow the struct's declaration; id and name are both
    // texts and could trade places unnoticed.
    return {r.requireString(QStringLiteral("id")), r.requireString(QStringLiteral("name")),
            r.requireDouble(QStringLiteral("price"))};
}

Json CartItemSideSubOption::toJson() const {
    Json out = Json::object();
    out["id"] = value(id);
    out["name"] = value(name);
    out["price"] = value(price);
    return out;
}

CartItemSide CartItemSide::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("CartItemSide"));
    CartItemSide side;
    side.id = r.requireString(QStringLiteral("id"));
    side.name = r.requireString(QStringLiteral("name"));
    side.price = r.requireDouble(QStringLiteral("price"));
    side.groupId = r.nullableString(QStringLiteral("groupId"));
    side.groupName = r.nullableString(QStringLiteral("groupName"));
    // An unset list stays apart from an empty one, and a sub-option that does not read fails the
    // whole side.
    side.subOptions = nullableList<CartItemSideSubOption>(r, QStringLiteral("subOptions"));
    return side;
}

Json CartItemSide::toJson() const {
    Json out = Json::object();
    out["id"] = value(id);
    out["name"] = value(name);
    out["price"] = value(price);
    putIfSet(out, "groupId", groupId);
    putIfSet(out, "groupName", groupName);
    putIfSet(out, "subOptions", subOptions);
    return out;
}
