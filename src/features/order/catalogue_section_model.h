#pragma once

#include "features/order/product_tile_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>

// One section of the all-categories presentation: its heading and its tiles.
struct CatalogueSection {
    QString categoryId;
    QString name;
    QString icon;
    QString color; // "#AARRGGBB"; "" for the theme's primary colour
    QList<ProductTile> tiles;
};

// The sections of the all-categories presentation, each with its own tile model. The same
// categories again only update the tiles; other categories build the list anew.
class CatalogueSectionModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the catalogue browser")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { CategoryIdRole = Qt::UserRole + 1, NameRole, IconRole, ColorRole, TilesRole };

    using QAbstractListModel::QAbstractListModel;
    ~CatalogueSectionModel() override;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : count(); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(_sections.size()); }
    void setSections(QList<CatalogueSection> sections);
    void setQuantities(const QHash<QString, int> &units);
    // Tests: the tiles of a section.
    ProductTileModel *tilesAt(int row) const { return _tiles.value(row); }
    QString categoryIdAt(int row) const { return _sections.value(row).categoryId; }

signals:
    void countChanged();

private:
    QList<CatalogueSection> _sections; // headings; the tiles live in _tiles
    QList<ProductTileModel *> _tiles;
};
