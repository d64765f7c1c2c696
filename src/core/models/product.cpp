/*
 * Reads a catalogue article from the backend's JSON and writes a reduced form of it. Id, name,
 * price, tax and category must be there, while the other keys may be absent. The two directions
 * are not inverse: what toJson writes, read again by fromJson, gives a product without its sides
 * and side groups.
 */
#include "core/models/product.h"

#include "core/models/model_json.h"

using namespace ModelJson;

Product Product::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("Product"));
    Product p;
    p.id = r.requireString(QStringLiteral("id"));
    p.name = r.requireString(QStringLiteral("name"));
    p.shortLabel = r.nullableString(QStringLiteral("shortLabel"));
    p.price = r.requireDouble(QStringLiteral("price"));
    p.tax = r.requireDouble(QStringLiteral("tax"));
    p.category = r.requireString(QStringLiteral("category"));
    p.isDepositArticle = r.optionalBool(QStringLiteral("isDepositArticle"), false);
    p.depositKind = r.nullableString(QStringLiteral("depositKind"));
    p.depositProductId = r.nullableString(QStringLiteral("depositProductId"));
    p.depositQuantity = nullableInt(r, QStringLiteral("depositQuantity"));
    // An article sent without this key counts as active, whereas the deposit and flexible price
    // flags default to false.
    p.isActive = r.optionalBool(QStringLiteral("isActive"), true);
    p.sides = r.nullableStringList(QStringLiteral("sides"));
    p.sideGroups = nullableList<SideGroup>(r, QStringLiteral("sideGroups"));
    p.image = r.nullableString(QStringLiteral("image"));
    p.description = r.nullableString(QStringLiteral("description"));
    p.isPriceFlexible = r.optionalBool(QStringLiteral("isPriceFlexible"), false);
    return p;
}

Json Product::toJson() const {
    Json out = Json::object();
    out["id"] = value(id);
    out["name"] = value(name);
    putOrNull(out, "shortLabel", shortLabel);
    out["price"] = value(price);
    out["tax"] = value(tax);
    out["category"] = value(category);
    out["isDepositArticle"] = value(isDepositArticle);
    putOrNull(out, "depositKind", depositKind);
    putOrNull(out, "depositProductId", depositProductId);
    putOrNull(out, "depositQuantity", depositQuantity);
    out["isActive"] = value(isActive);
    // Looks at the plain `sides` alone: a product with side groups but unset or empty `sides` is
    // written as false.
    out["hasSides"] = value(hasSides());
    putOrNull(out, "image", image);
    putOrNull(out, "description", description);
    out["isPriceFlexible"] = value(isPriceFlexible);
    return out;
}
