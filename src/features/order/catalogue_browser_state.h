#pragma once

#include "core/error/debouncer.h"
#include "core/models/catalogue_data.h"
#include "features/order/catalogue_rules.h"
#include "features/order/catalogue_section_model.h"
#include "features/order/local_cart_item.h"
#include "features/order/product_tile_model.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>
#include <optional>

// The catalogue browser of the order screen: the selected meta category, category and search in
// force, the tab rows, and the product area (one grid in tab mode, sections in all-categories
// mode) as list models. The screen hands it the catalogue, the cart lines and the device's
// presentation switch; a selection change rebuilds only the product area, a cart change only
// the quantity badges.
class CatalogueBrowserState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the order screen")
    Q_PROPERTY(QString selectedMetaCategoryId READ selectedMetaCategoryId NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedCategoryId READ selectedCategoryId NOTIFY selectionChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY selectionChanged)
    Q_PROPERTY(bool isSearchFocused READ isSearchFocused WRITE setSearchFocused NOTIFY searchFocusChanged)
    // "tabs", "all" or "error" (the device switch could not be read).
    Q_PROPERTY(QString presentation READ presentation NOTIFY presentationChanged)
    Q_PROPERTY(QString presentationErrorText READ presentationErrorText NOTIFY presentationChanged)
    // A catalogue without categories: nothing is selected and the area waits.
    Q_PROPERTY(bool waitingForCategories READ waitingForCategories NOTIFY areaChanged)
    Q_PROPERTY(bool showNoProducts READ showNoProducts NOTIFY areaChanged)
    Q_PROPERTY(QVariantList metaTabs READ metaTabs NOTIFY tabsChanged)
    Q_PROPERTY(QVariantList categoryTabs READ categoryTabs NOTIFY tabsChanged)
    Q_PROPERTY(ProductTileModel *products READ products CONSTANT)
    Q_PROPERTY(CatalogueSectionModel *sections READ sections CONSTANT)

public:
    enum class SwitchState { loading, off, on, failed };

    explicit CatalogueBrowserState(std::chrono::milliseconds searchDelay = std::chrono::milliseconds(300),
                                   QObject *parent = nullptr);

    // Inputs from the screen.
    void setCatalogue(std::shared_ptr<const CatalogueData> catalogue);
    void setCartItems(const QList<LocalCartItem> &lines);
    void setDepositReturn(bool depositReturn);
    void setShowAllCategories(SwitchState state, const QString &errorText = {});

    const CatalogueRules::Selection &selection() const { return _selection; }
    QString selectedMetaCategoryId() const { return _selection.metaCategoryId.value_or(QString()); }
    QString selectedCategoryId() const { return _selection.categoryId.value_or(QString()); }
    QString searchQuery() const { return _selection.searchQuery; }
    bool isSearchFocused() const { return _isSearchFocused; }
    void setSearchFocused(bool focused);
    QString presentation() const;
    QString presentationErrorText() const { return _switchError; }
    CatalogueRules::Presentation presentationMode() const;
    bool waitingForCategories() const { return _catalogue && !_selection.categoryId; }
    bool showNoProducts() const { return _showNoProducts; }
    QVariantList metaTabs() const { return _metaTabs; }
    QVariantList categoryTabs() const { return _categoryTabs; }
    ProductTileModel *products() const { return _products; }
    CatalogueSectionModel *sections() const { return _sections; }
    // The product of a tile (none for an unknown id or without a catalogue).
    const Product *productById(const QString &productId) const;

    // Columns of a product grid of this width.
    Q_INVOKABLE static int tileColumns(double width) { return CatalogueRules::tileColumns(width); }

    Q_INVOKABLE void selectMetaCategory(const QString &metaCategoryId);
    Q_INVOKABLE void selectCategory(const QString &categoryId);
    // Every edit of the search field; the text is applied 300 ms after the last one.
    Q_INVOKABLE void editSearchText(const QString &text);
    // The clear button: no search at once (a pending edit is dropped with it).
    Q_INVOKABLE void clearSearch();
    Q_INVOKABLE void tapProduct(const QString &productId);
    Q_INVOKABLE void longPressProduct(const QString &productId);
    // Ends the pending search edit (the screen is going).
    void dispose() { _searchDebouncer.dispose(); }

signals:
    void selectionChanged();
    void searchFocusChanged();
    void presentationChanged();
    void areaChanged();
    void tabsChanged();
    // A tile was tapped (one unit) or long-pressed (the quantity pad).
    void productTapped(const QString &productId);
    void productLongPressed(const QString &productId);

private:
    void setSelection(CatalogueRules::Selection selection);
    void rebuildTabs();
    void rebuildArea();
    ProductTile tileOf(const Product &product, const QString &color) const;
    QString categoryColor(const Category *category) const;

    std::shared_ptr<const CatalogueData> _catalogue;
    CatalogueRules::Selection _selection;
    QHash<QString, int> _quantities;
    bool _depositReturn = false;
    SwitchState _switch = SwitchState::loading;
    QString _switchError;
    bool _isSearchFocused = false;
    bool _showNoProducts = false;
    QVariantList _metaTabs;
    QVariantList _categoryTabs;
    ProductTileModel *_products;
    CatalogueSectionModel *_sections;
    Debouncer _searchDebouncer;
};
