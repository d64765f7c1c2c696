/*
 * Decides from a catalogue and a selection which categories and products are offered, and how a
 * product's tile reads. The functions keep no state: a selection comes in by value and goes back
 * altered, for the caller to store. Returned Category, MetaCategory and Product pointers lead into
 * the catalogue passed in and hold only while it lives unchanged. Prices and badges rest on the
 * same deposit kinds, and colours pass through a 32-bit number with alpha in the top byte.
 */
#include "features/order/catalogue_rules.h"

#include "core/utils/bidi_text.h"
#include "core/utils/currency_text.h"
#include "core/utils/plausible_amounts.h"

#include <algorithm>
#include <cmath>

namespace CatalogueRules {

namespace {
const QString returnKind = QStringLiteral("return");
const QString depositKind = QStringLiteral("deposit");

// Both conditions are needed: the kind "return" on a product that is no deposit article has no
// effect.
bool isReturnArticle(const Product &product) {
    return product.isDepositArticle && product.depositKind == returnKind;
}

// The first category of each id.
QHash<QString, const Category *> categoriesById(const CatalogueData &catalogue) {
    QHash<QString, const Category *> byId;
    byId.reserve(catalogue.categories.size());
    for (const Category &category : catalogue.categories) {
        // QHash::insert would replace an earlier entry; the check keeps the first one, the same
        // category that categoryById finds.
        if (!byId.contains(category.id))
            byId.insert(category.id, &category);
    }
    return byId;
}

// Reads a number as the backend's colour texts are read: an optional sign, then hexadecimal
// after "0x", decimal otherwise.
std::optional<qint64> readInteger(QString text) {
    text = text.trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text.startsWith(QLatin1Char('-'));
        text = text.mid(1);
    }
    bool ok = false;
    quint64 value = 0;
    if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        const QString digits = text.mid(2);
        // Only digits: toULongLong itself would accept a second "0x" or blanks.
        for (QChar c : digits) {
            if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c))
                return std::nullopt;
        }
        // Fails through `ok` when no digits follow "0x" or when the number does not fit 64 bits.
        value = digits.toULongLong(&ok, 16);
    } else {
        for (QChar c : text) {
            if (!c.isDigit())
                return std::nullopt;
        }
        value = text.toULongLong(&ok, 10);
    }
    if (!ok || text.isEmpty())
        return std::nullopt;
    const auto signedValue = static_cast<qint64>(value);
    return negative ? -signedValue : signedValue;
}

bool inMeta(const MetaCategory *meta, const QString &categoryId) {
    // Without a meta category nothing belongs, so callers that mean "no filter" test for null
    // first.
    return meta && meta->categoryIds.contains(categoryId);
}
} // namespace

// The kind decides the sign, however the price is stored: a return article at 0.25 or -0.25 gives
// -0.25, a deposit article gives 0.25 for both. Other products keep their stored sign.
double effectiveProductPrice(const Product &product) {
    if (product.isDepositArticle && product.depositKind == returnKind)
        return -std::fabs(product.price);
    if (product.isDepositArticle && product.depositKind == depositKind)
        return std::fabs(product.price);
    return product.price;
}

quint32 parseColor(const QString &text) {
    QString number = text;
    const qsizetype hash = number.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        // A bare "#" would read as 0xFF: a fully transparent tile instead of the fallback.
        if (hash + 1 >= number.size())
            return fallbackColor;
        // Supplies full opacity: "#888888" becomes "0xFF888888". With eight digits the mask below
        // drops the added FF again, so "#80112233" ends as 0x80112233 with its own alpha.
        number.replace(hash, 1, QStringLiteral("0xFF"));
    }
    const std::optional<qint64> value = readInteger(number);
    if (!value)
        return fallbackColor;
    return static_cast<quint32>(static_cast<quint64>(*value) & 0xFFFFFFFFu);
}

QString colorText(quint32 argb) {
    // The padding keeps the alpha digits: 0x00112233 gives "#00112233", whereas a bare "#112233"
    // would be read as an opaque colour.
    return QStringLiteral("#") + QString::number(argb, 16).rightJustified(8, QLatin1Char('0')).toUpper();
}

// The WCAG relative luminance, from 0 for black to 1 for white; alpha is ignored. Grey 0x88 is 136
// / 255 = 0.533 and comes out at about 0.25.
double relativeLuminance(quint32 argb) {
    const auto linear = [](quint32 channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear((argb >> 16) & 0xFF) + 0.7152 * linear((argb >> 8) & 0xFF) + 0.0722 * linear(argb & 0xFF);
}

std::optional<Selection> initialSelection(const CatalogueData &catalogue) {
    // Nothing is selected without categories, even if there are meta categories.
    if (catalogue.categories.isEmpty())
        return std::nullopt;
    Selection selection;
    if (!catalogue.metaCategories.isEmpty()) {
        const MetaCategory &meta = catalogue.metaCategories.first();
        selection.metaCategoryId = meta.id;
        selection.categoryId = firstCategoryOf(catalogue, meta);
    } else {
        selection.categoryId = catalogue.categories.first().id;
    }
    return selection;
}

const Category *categoryById(const CatalogueData &catalogue, const QString &id) {
    for (const Category &category : catalogue.categories) {
        if (category.id == id)
            return &category;
    }
    return nullptr;
}

// An unset or unknown id falls back to the first meta category; null comes back only when the
// catalogue has none. Callers for whom an unset id means "no filter" must check that themselves.
const MetaCategory *selectedMetaCategory(const CatalogueData &catalogue, const std::optional<QString> &id) {
    if (catalogue.metaCategories.isEmpty())
        return nullptr;
    if (id) {
        for (const MetaCategory &meta : catalogue.metaCategories) {
            if (meta.id == *id)
                return &meta;
        }
    }
    return &catalogue.metaCategories.first();
}

// The order of the catalogue's categories decides, not the order of ids in the meta category. If
// none of them belongs to it, the catalogue's first category is taken; the id is empty only
// without categories.
QString firstCategoryOf(const CatalogueData &catalogue, const MetaCategory &meta) {
    for (const Category &category : catalogue.categories) {
        if (meta.categoryIds.contains(category.id))
            return category.id;
    }
    return catalogue.categories.isEmpty() ? QString() : catalogue.categories.first().id;
}

Selection afterMetaTap(const CatalogueData &catalogue, Selection selection, const QString &metaId,
                       Presentation presentation) {
    selection.metaCategoryId = metaId;
    if (presentation == Presentation::tabs) {
        for (const MetaCategory &meta : catalogue.metaCategories) {
            if (meta.id == metaId) {
                selection.categoryId = firstCategoryOf(catalogue, meta);
                break;
            }
        }
    }
    return selection;
}

Selection afterCategoryTap(Selection selection, const QString &categoryId) {
    selection.categoryId = categoryId;
    // A search ignores the selected category, so with the query left in place the tap would not
    // change the products shown.
    selection.searchQuery.clear();
    return selection;
}

QList<const Product *> offeredProducts(const CatalogueData &catalogue, const Selection &selection,
                                       Presentation presentation, bool depositReturn) {
    // Built once per call, so that each product finds its category without a scan of the list.
    const QHash<QString, const Category *> categories = categoriesById(catalogue);
    // The query is not trimmed: a single blank already counts as a search and finds names that
    // contain one.
    const bool searching = !selection.searchQuery.isEmpty();
    const QString query = selection.searchQuery.toLower();
    // Stays null in tab mode, where the selected category alone narrows the products.
    const MetaCategory *meta = presentation == Presentation::allCategories && selection.metaCategoryId
                                   ? selectedMetaCategory(catalogue, selection.metaCategoryId)
                                   : nullptr;
    const QString selectedCategory = selection.categoryId.value_or(QString());

    QList<const Product *> offered;
    for (const Product &product : catalogue.products) {
        if (!product.isActive)
            continue;
        const Category *category = categories.value(product.category, nullptr);
        // Applies to searches too: a product in an inactive or unknown category is never offered.
        if (!category || !category->isActive)
            continue;
        // Tested before the search, so in deposit-return mode a query finds return articles only.
        if (depositReturn && !isReturnArticle(product))
            continue;
        // A search covers the products of all active categories; the selected category and meta
        // category count only without one.
        if (searching) {
            if (!product.name.toLower().contains(query))
                continue;
        } else if (presentation == Presentation::tabs) {
            if (!selection.categoryId || product.category != selectedCategory)
                continue;
        } else if (meta && !inMeta(meta, product.category)) {
            continue;
        }
        offered.append(&product);
    }
    return offered;
}

QList<const Category *> categoryTabs(const CatalogueData &catalogue, const Selection &selection) {
    const MetaCategory *meta = selection.metaCategoryId ? selectedMetaCategory(catalogue, selection.metaCategoryId) : nullptr;
    QList<const Category *> tabs;
    for (const Category &category : catalogue.categories) {
        // Without a selected meta category, or in a catalogue that has none, every active category
        // passes, in catalogue order.
        if (category.isActive && (!meta || inMeta(meta, category.id)))
            tabs.append(&category);
    }
    return tabs;
}

QList<const Category *> sectionCategories(const CatalogueData &catalogue, const Selection &selection) {
    return categoryTabs(catalogue, selection);
}

QHash<QString, int> quantityByProduct(const QList<LocalCartItem> &lines) {
    // Lines of one product add up: 2 units on one line and 1 on another give 3.
    QHash<QString, int> units;
    units.reserve(lines.size());
    for (const LocalCartItem &line : lines)
        units[line.productId] += line.quantity;
    return units;
}

int tileColumns(double width) {
    // Written as a negation so that NaN also gives one column; `width <= 0` would let it through
    // to the integer cast.
    if (!(width > 0))
        return 1;
    // Rounds up, so leftover width adds a column and narrows the tiles: just over one step of
    // maxTileWidth + tileSpacing gives 2.
    return std::max(1, static_cast<int>(std::ceil(width / (maxTileWidth + tileSpacing))));
}

bool hasBookablePrice(const Product &product) {
    // A flexible price is entered at booking, so the stored one is not checked.
    return product.isPriceFlexible || PlausibleAmounts::isUnitPrice(effectiveProductPrice(product));
}

QString tileLabel(const Product &product) {
    // An empty short label counts as none and the full name is shown.
    return withoutBidiControls(product.shortLabel && !product.shortLabel->isEmpty() ? *product.shortLabel
                                                                                     : product.name);
}

QString depositBadge(const Product &product) {
    if (!product.isDepositArticle)
        return {};
    // A deposit article of any kind other than "return" gets the deposit badge, even if its kind
    // is unset.
    return isReturnArticle(product) ? QStringLiteral("Retoure") : QStringLiteral("Pfand");
}

QString priceText(const Product &product) {
    if (product.isPriceFlexible)
        return QStringLiteral("Preis eingeben");
    // Shows the signed price, so a return article appears with a negative amount.
    return hasBookablePrice(product) ? formatCurrency(effectiveProductPrice(product)) : invalidPriceText;
}

} // namespace CatalogueRules
