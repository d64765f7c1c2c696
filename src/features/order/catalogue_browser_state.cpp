/*
 * Turns the catalogue, the cart quantities, the deposit-return flag and the presentation switch
 * into tab rows and product tiles for QML. Taps and search edits derive a new selection and pass
 * it through setSelection, which decides what has to be rebuilt. rebuildTabs and rebuildArea
 * recompute their output in full from the current members, so a caller must store its new value
 * before calling them. Cart changes skip both and go straight to the two models.
 */
#include "features/order/catalogue_browser_state.h"

#include "core/utils/bidi_text.h"

#include <QVariantMap>

using CatalogueRules::Presentation;

namespace {
// Category tabs without a colour of their own are grey.
const QString untintedCategoryColor = QStringLiteral("#888888");
} // namespace

// Both models are children of this object, so Qt deletes them with it and the raw pointers need no
// other owner.
CatalogueBrowserState::CatalogueBrowserState(std::chrono::milliseconds searchDelay, QObject *parent)
    : QObject(parent), _products(new ProductTileModel(this)), _sections(new CatalogueSectionModel(this)),
      _searchDebouncer(searchDelay, this) {}

void CatalogueBrowserState::setCatalogue(std::shared_ptr<const CatalogueData> catalogue) {
    // Compares pointers, not contents: a changed catalogue takes effect only when it arrives as a
    // new object.
    if (catalogue == _catalogue)
        return;
    _catalogue = std::move(catalogue);
    // The first choice, once: later catalogues keep what the user chose.
    if (_catalogue && !_selection.categoryId) {
        // A catalogue without categories gives no initial selection, so the choice stays open and
        // the next catalogue tries again.
        if (const std::optional<CatalogueRules::Selection> initial = CatalogueRules::initialSelection(*_catalogue)) {
            CatalogueRules::Selection selection = *initial;
            // The initial selection has an empty query; without this, a search applied before the
            // catalogue came would be lost.
            selection.searchQuery = _selection.searchQuery;
            _selection = selection;
            emit selectionChanged();
        }
    }
    // Runs even when the selection was kept, since the new catalogue may bring other names,
    // colours or products under the same ids.
    rebuildTabs();
    rebuildArea();
}

void CatalogueBrowserState::setCartItems(const QList<LocalCartItem> &lines) {
    QHash<QString, int> quantities = CatalogueRules::quantityByProduct(lines);
    // Totals per product are compared, so splitting a line of 3 units into 2 and 1 updates
    // nothing.
    if (quantities == _quantities)
        return;
    _quantities = std::move(quantities);
    // Both models get the counts, whichever is on show; the stored map serves tiles that are built
    // later.
    _products->setQuantities(_quantities);
    _sections->setQuantities(_quantities);
}

void CatalogueBrowserState::setDepositReturn(bool depositReturn) {
    if (depositReturn == _depositReturn)
        return;
    _depositReturn = depositReturn;
    // The tab rows do not depend on this flag, so only the area is rebuilt.
    rebuildArea();
}

void CatalogueBrowserState::setShowAllCategories(SwitchState state, const QString &errorText) {
    if (state == _switch && errorText == _switchError)
        return;
    // Must be read before _switch changes. Going from loading to off is tabs both times, so
    // presentationChanged is emitted but nothing is rebuilt.
    const Presentation before = presentationMode();
    _switch = state;
    _switchError = state == SwitchState::failed ? errorText : QString();
    emit presentationChanged();
    if (presentationMode() != before) {
        rebuildTabs();
        rebuildArea();
    }
}

// A failed switch is reported as "error" here while presentationMode still answers tabs, so the
// tab rows and tiles go on being built behind the error.
QString CatalogueBrowserState::presentation() const {
    if (_switch == SwitchState::failed)
        return QStringLiteral("error");
    return presentationMode() == Presentation::allCategories ? QStringLiteral("all") : QStringLiteral("tabs");
}

CatalogueRules::Presentation CatalogueBrowserState::presentationMode() const {
    // While the switch is loading (or unreadable), tabs.
    return _switch == SwitchState::on ? Presentation::allCategories : Presentation::tabs;
}

void CatalogueBrowserState::setSearchFocused(bool focused) {
    if (focused == _isSearchFocused)
        return;
    _isSearchFocused = focused;
    emit searchFocusChanged();
}

// Do not keep the pointer across setCatalogue, which may release the catalogue it came from.
const Product *CatalogueBrowserState::productById(const QString &productId) const {
    return _catalogue ? _catalogue->productById(productId) : nullptr;
}

void CatalogueBrowserState::selectMetaCategory(const QString &metaCategoryId) {
    if (!_catalogue)
        return;
    // In tab mode this also moves to a category of the tapped meta category; in all-categories
    // mode the category stays. The search text is kept in both.
    setSelection(CatalogueRules::afterMetaTap(*_catalogue, _selection, metaCategoryId, presentationMode()));
}

void CatalogueBrowserState::selectCategory(const QString &categoryId) {
    if (!_catalogue)
        return;
    setSelection(CatalogueRules::afterCategoryTap(_selection, categoryId));
}

void CatalogueBrowserState::editSearchText(const QString &text) {
    // The selection is copied when the delay ends, not at the keystroke, so a tab tapped in
    // between is not undone by the late search.
    _searchDebouncer.run([this, text] {
        CatalogueRules::Selection selection = _selection;
        selection.searchQuery = text; // as typed, not trimmed
        setSelection(selection);
    });
}

void CatalogueBrowserState::clearSearch() {
    // An edit still waiting would bring the old text back into force under an empty field.
    _searchDebouncer.dispose();
    CatalogueRules::Selection selection = _selection;
    selection.searchQuery.clear();
    setSelection(selection);
}

void CatalogueBrowserState::tapProduct(const QString &productId) {
    if (productById(productId))
        emit productTapped(productId);
}

void CatalogueBrowserState::longPressProduct(const QString &productId) {
    if (productById(productId))
        emit productLongPressed(productId);
}

void CatalogueBrowserState::setSelection(CatalogueRules::Selection selection) {
    // Compared before _selection is overwritten below. A search edit alone leaves the tab rows
    // untouched, as they do not depend on the query.
    const bool tabsMove = selection.metaCategoryId != _selection.metaCategoryId ||
                          selection.categoryId != _selection.categoryId;
    const bool changed = tabsMove || selection.searchQuery != _selection.searchQuery;
    if (!changed)
        return;
    _selection = std::move(selection);
    // Emitted before the rebuilds: a directly connected handler sees the new selection but still
    // the old tabs and tiles.
    emit selectionChanged();
    if (tabsMove)
        rebuildTabs();
    rebuildArea();
}

// An empty text means the category has no colour of its own; a colour that cannot be read becomes
// the fallback colour of parseColor instead.
QString CatalogueBrowserState::categoryColor(const Category *category) const {
    if (!category || !category->color)
        return {};
    return CatalogueRules::colorText(CatalogueRules::parseColor(*category->color));
}

// Puts the current cart count into the tile, 0 for a product not in the cart, because setCartItems
// passes counts on only when they change.
ProductTile CatalogueBrowserState::tileOf(const Product &product, const QString &color) const {
    return ProductTile{product.id,
                       CatalogueRules::tileLabel(product),
                       CatalogueRules::depositBadge(product),
                       CatalogueRules::priceText(product),
                       color,
                       _quantities.value(product.id, 0)};
}

void CatalogueBrowserState::rebuildTabs() {
    QVariantList metaTabs;
    QVariantList categoryTabs;
    if (_catalogue) {
        for (const MetaCategory &meta : _catalogue->metaCategories) {
            metaTabs.append(QVariantMap{
                {"id", meta.id},
                {"name", withoutBidiControls(meta.name)},
                {"icon", meta.icon.value_or(QString())},
                {"color", meta.color ? CatalogueRules::colorText(CatalogueRules::parseColor(*meta.color)) : QString()},
                {"selected", _selection.metaCategoryId == meta.id}});
        }
        // In all-categories mode the category row stays empty, since the sections take its place.
        if (presentationMode() == Presentation::tabs) {
            for (const Category *category : CatalogueRules::categoryTabs(*_catalogue, _selection)) {
                const quint32 color = CatalogueRules::parseColor(category->color.value_or(untintedCategoryColor));
                categoryTabs.append(QVariantMap{
                    {"id", category->id},
                    {"name", withoutBidiControls(category->name)},
                    {"icon", category->icon.value_or(QString())},
                    {"color", CatalogueRules::colorText(color)},
                    {"selected", _selection.categoryId == category->id},
                    // On the light theme a selected tab writes black on light colours.
                    {"lightColor", CatalogueRules::relativeLuminance(color) > 0.5}});
            }
        }
    }
    // Unchanged rows emit nothing, which spares the views bound to them a needless refresh.
    if (metaTabs == _metaTabs && categoryTabs == _categoryTabs)
        return;
    _metaTabs = std::move(metaTabs);
    _categoryTabs = std::move(categoryTabs);
    emit tabsChanged();
}

void CatalogueBrowserState::rebuildArea() {
    bool showNoProducts = false;
    QList<ProductTile> tiles;
    QList<CatalogueSection> sections;
    // Without a selected category both models are emptied and showNoProducts stays false, so
    // waiting for categories is not shown as an empty result.
    if (_catalogue && _selection.categoryId) {
        const Presentation mode = presentationMode();
        const QList<const Product *> offered =
            CatalogueRules::offeredProducts(*_catalogue, _selection, mode, _depositReturn);
        showNoProducts = offered.isEmpty();
        if (mode == Presentation::tabs) {
            // Remembers the colour for each category id, so the category is looked up and its
            // colour parsed once and not for every tile.
            QHash<QString, QString> colorById;
            const Category *fallback = _catalogue->categories.isEmpty() ? nullptr : &_catalogue->categories.first();
            tiles.reserve(offered.size());
            for (const Product *product : offered) {
                auto color = colorById.constFind(product->category);
                if (color == colorById.cend()) {
                    const Category *category = CatalogueRules::categoryById(*_catalogue, product->category);
                    color = colorById.insert(product->category, categoryColor(category ? category : fallback));
                }
                tiles.append(tileOf(*product, *color));
            }
        } else {
            // Products are grouped first, keeping their catalogue order within a category; the
            // order of the sections comes from sectionCategories.
            QHash<QString, QList<const Product *>> byCategory;
            for (const Product *product : offered)
                byCategory[product->category].append(product);
            for (const Category *category : CatalogueRules::sectionCategories(*_catalogue, _selection)) {
                CatalogueSection section{category->id, withoutBidiControls(category->name), category->icon.value_or(QString()),
                                         categoryColor(category), {}};
                for (const Product *product : byCategory.value(category->id))
                    section.tiles.append(tileOf(*product, section.color));
                // A category without offered products has no section, not even a heading.
                if (!section.tiles.isEmpty())
                    sections.append(std::move(section));
            }
        }
    }
    // Both models are set in either mode, the one not in use to an empty list, so a mode change
    // leaves no old tiles behind.
    _products->setTiles(std::move(tiles));
    _sections->setSections(std::move(sections));
    _showNoProducts = showNoProducts;
    emit areaChanged();
}
