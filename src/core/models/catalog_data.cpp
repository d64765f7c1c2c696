/*
 * Reads a catalogue reply into its four lists and looks up products by id. Categories and products
 * must be there; the other two lists may be missing.
 */
#include "core/models/catalog_data.h"

#include "core/models/model_json.h"

using namespace ModelJson;

CatalogData CatalogData::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("CatalogData"));
    CatalogData data;
    data.categories = readList<Category>(r.requireArray(QStringLiteral("categories")));
    data.products = readList<Product>(r.requireArray(QStringLiteral("products")));
    data.metaCategories = readList<MetaCategory>(r.optionalArray(QStringLiteral("metaCategories")));
    data.sides = readList<Side>(r.optionalArray(QStringLiteral("sides")));
    return data;
}

// A linear search in which the first match wins. The pointer leads into products and is valid only
// while that list stays unchanged.
const Product *CatalogData::productById(const QString &id) const {
    for (const Product &product : products) {
        if (product.id == id)
            return &product;
    }
    return nullptr;
}
