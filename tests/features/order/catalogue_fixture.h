/*
 * Builds a catalogue in memory, without backend or files. The small builders each fill one model
 * from their arguments and leave the fields they don't name at the model's defaults. testCatalogue
 * calls them and then alters named copies where a product needs a flag or a short label. It
 * returns by value, so a test may change its catalogue without touching another's.
 */
#pragma once

// A small catalogue for the browser's tests: two active categories (one red), one inactive, three
// meta categories (one inactive and naming no category), and products that each test one rule.
#include "core/models/catalogue_data.h"
#include "features/order/local_cart_item.h"

inline Category testCategory(const QString &id, const QString &name, std::optional<QString> color, bool active = true) {
    Category category;
    category.id = id;
    category.name = name;
    category.color = std::move(color);
    category.isActive = active;
    return category;
}

inline MetaCategory testMeta(const QString &id, const QStringList &categoryIds, bool active = true) {
    MetaCategory meta;
    meta.id = id;
    meta.name = id;
    meta.categoryIds = categoryIds;
    meta.isActive = active;
    return meta;
}

inline Product testProduct(const QString &id, const QString &name, const QString &category, double price = 3.5) {
    Product product;
    product.id = id;
    product.name = name;
    product.category = category;
    product.price = price;
    return product;
}

inline CatalogueData testCatalogue() {
    CatalogueData catalogue;
    catalogue.categories = {testCategory("c-drinks", "Getränke", "#FF0000"), testCategory("c-food", "Speisen", std::nullopt),
                          testCategory("c-old", "Alt", "#00FF00", false)};
    // m-food names the inactive c-old before c-food, so taking its first id unchecked would land
    // on an inactive category.
    catalogue.metaCategories = {testMeta("m-drinks", {"c-drinks"}), testMeta("m-food", {"c-old", "c-food"}),
                              testMeta("m-empty", {"c-gone"}, false)};
    Product water = testProduct("p-water", "Wasser still", "c-drinks");
    // "Cola" occurs here only in the short label, not in the name "Wasser still".
    water.shortLabel = "Cola-frei";
    Product inactive = testProduct("p-inactive", "Cola alt", "c-drinks");
    inactive.isActive = false;
    Product deposit = testProduct("p-pfand", "Pfand Flasche", "c-drinks", 0.25);
    deposit.isDepositArticle = true;
    Product giveBack = testProduct("p-return", "Pfandrückgabe", "c-drinks", 0.25);
    giveBack.isDepositArticle = true;
    // Both deposit articles share flag, category and price; only this kind tells giving back from
    // charging.
    giveBack.depositKind = "return";
    Product cola = testProduct("p-cola", "Cola 0,33 l", "c-drinks", 3.9);
    cola.shortLabel = "Cola";
    // c-gone is in no category list, while c-old exists but is inactive.
    catalogue.products = {cola,
                        water,
                        inactive,
                        testProduct("p-missing", "Cola Zero", "c-gone"),
                        testProduct("p-oldcat", "Cola Light", "c-old"),
                        deposit,
                        giveBack,
                        testProduct("p-soup", "Suppe", "c-food", 5.9)};
    return catalogue;
}

inline LocalCartItem testLine(const QString &productId, int quantity) {
    LocalCartItem line;
    line.productId = productId;
    line.productName = productId;
    line.quantity = quantity;
    line.addedAt = "2026-12-14T18:00:00.000";
    return line;
}
