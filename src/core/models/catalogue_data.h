#pragma once

#include "core/models/category.h"
#include "core/models/meta_category.h"
#include "core/models/product.h"
#include "core/models/side.h"
#include "core/utils/json.h"

#include <QList>

// The whole catalogue as the backend serves it, every list in the reply's order; nothing is
// sorted or filtered here (inactive entries stay).
struct CatalogueData {
    QList<Category> categories;
    QList<Product> products;
    QList<MetaCategory> metaCategories;
    QList<Side> sides;

    // The first product with the id; null when there is none.
    const Product *productById(const QString &id) const;

    // Reads the catalogue reply; any record that does not read fails the whole reply.
    static CatalogueData fromJson(JsonValue json);
};
