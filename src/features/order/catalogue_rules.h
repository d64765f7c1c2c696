#pragma once

#include "core/models/catalogue_data.h"
#include "features/order/local_cart_item.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// What the catalogue browser offers and how it looks, as pure functions of the catalogue, the
// browser's selection and the cart, so each can be tested as a table. Lists keep catalogue order;
// nothing is sorted. Where an id names several records, the first one counts.
namespace CatalogueRules {

// Tab mode: one category's grid. All-categories mode: every category of the selected meta
// category as a section.
enum class Presentation { tabs, allCategories };

struct Selection {
    std::optional<QString> metaCategoryId;
    std::optional<QString> categoryId;
    QString searchQuery; // the search in force (not the field's text)
};

// The price with which a product enters the cart: a return article always takes money back, a
// "deposit" article always costs; every other product keeps its price.
double effectiveProductPrice(const Product &product);

// A colour text of the backend ("#RRGGBB", "#AARRGGBB") as 0xAARRGGBB: the first "#" stands for
// "0xFF", and the lowest 32 bits of the number count. Unreadable text gives the fallback blue.
inline constexpr quint32 fallbackColor = 0xFF2196F3;
quint32 parseColor(const QString &text);
// "#AARRGGBB", which QML reads as a colour.
QString colorText(quint32 argb);
// Relative luminance (0 black to 1 white) of the colour's red, green and blue.
double relativeLuminance(quint32 argb);

// The first choice once the catalogue is there: the first meta category and its first category
// (or the catalogue's first), else the first category. Absent when there are no categories.
std::optional<Selection> initialSelection(const CatalogueData &catalogue);

const Category *categoryById(const CatalogueData &catalogue, const QString &id);
// The selected meta category: the one with the id, else the catalogue's first; none without any.
const MetaCategory *selectedMetaCategory(const CatalogueData &catalogue, const std::optional<QString> &id);
// The first category of the catalogue that the meta category lists, active or not, else the
// catalogue's first category; empty without categories.
QString firstCategoryOf(const CatalogueData &catalogue, const MetaCategory &meta);

// The selection after a tab tap. A category tap drops the search in force.
Selection afterMetaTap(const CatalogueData &catalogue, Selection selection, const QString &metaId,
                       Presentation presentation);
Selection afterCategoryTap(Selection selection, const QString &categoryId);

// The products offered: active, in an active category that exists, only return articles on a
// deposit-return seat, and matching the search (name only, any case, untrimmed, all categories)
// or else the selected category (tabs) or meta category (all categories).
QList<const Product *> offeredProducts(const CatalogueData &catalogue, const Selection &selection,
                                       Presentation presentation, bool depositReturn);

// Tab mode's category row: the active categories of the selected meta category (all active ones
// without meta categories).
QList<const Category *> categoryTabs(const CatalogueData &catalogue, const Selection &selection);
// All-categories mode's sections: the active categories of the selected meta category, or all
// active ones while none is selected.
QList<const Category *> sectionCategories(const CatalogueData &catalogue, const Selection &selection);

// The cart's units per product id: every line counts (sides, notes and deposit lines too).
QHash<QString, int> quantityByProduct(const QList<LocalCartItem> &lines);

// Grid geometry: columns so that no tile is wider than 140 with 8 between tiles.
inline constexpr double maxTileWidth = 140;
inline constexpr double tileSpacing = 8;
inline constexpr double tileAspectRatio = 1.1;
int tileColumns(double width);

// Whether a tap can book the product: a flexible price is asked for, any other effective price
// must be a plausible unit price (`PlausibleAmounts`).
bool hasBookablePrice(const Product &product);

// What a tile says beside its label. The label is shown without bidirectional controls.
QString tileLabel(const Product &product);
QString depositBadge(const Product &product); // "Retoure", "Pfand" or ""
// "Preis eingeben", "Preis ungültig" or the effective price
QString priceText(const Product &product);
inline const QString invalidPriceText = QStringLiteral("Preis ungültig");

} // namespace CatalogueRules
