#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One product tile as the grid shows it.
struct ProductTile {
    QString productId;
    QString label;
    QString depositBadge; // "Retoure", "Pfand" or ""
    QString priceText;
    QString color; // "#AARRGGBB" of the category; "" for the theme's primary colour
    int quantity = 0;

    bool operator==(const ProductTile &) const = default;
};

// The tiles of one grid. A new list with the same products only updates the rows that changed,
// so a change of the cart redraws the quantity badges and nothing else.
class ProductTileModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the catalogue browser")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { ProductIdRole = Qt::UserRole + 1, LabelRole, DepositBadgeRole, PriceTextRole, ColorRole, QuantityRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(_tiles.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(_tiles.size()); }
    const QList<ProductTile> &tiles() const { return _tiles; }
    void setTiles(QList<ProductTile> tiles);
    // The cart's units per product id.
    void setQuantities(const QHash<QString, int> &units);

signals:
    void countChanged();

private:
    QList<ProductTile> _tiles;
};
