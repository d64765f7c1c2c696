/*
 * Serves a list of tiles to item views and signals no more than a change requires. data() answers
 * one role of one row, under the names roleNames() gives it. Both writers, setTiles() and
 * setQuantities(), compare before they store, so equal input emits nothing.
 */
#include "features/order/product_tile_model.h"

QVariant ProductTileModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= _tiles.size())
        return {};
    const ProductTile &tile = _tiles.at(index.row());
    switch (role) {
    case ProductIdRole:
        return tile.productId;
    case LabelRole:
        return tile.label;
    case DepositBadgeRole:
        return tile.depositBadge;
    case PriceTextRole:
        return tile.priceText;
    case ColorRole:
        return tile.color;
    case QuantityRole:
        return tile.quantity;
    default:
        return {};
    }
}

QHash<int, QByteArray> ProductTileModel::roleNames() const {
    return {{ProductIdRole, "productId"}, {LabelRole, "label"},         {DepositBadgeRole, "depositBadge"},
            {PriceTextRole, "priceText"}, {ColorRole, "tileColor"},     {QuantityRole, "quantity"}};
}

void ProductTileModel::setTiles(QList<ProductTile> tiles) {
    // Order counts as well: [A, B] followed by [B, A] differs at row 0 and resets the model, while
    // [A, B] with a new price for B signals row 1 alone.
    bool sameProducts = tiles.size() == _tiles.size();
    for (qsizetype i = 0; sameProducts && i < tiles.size(); ++i)
        sameProducts = tiles.at(i).productId == _tiles.at(i).productId;
    if (!sameProducts) {
        beginResetModel();
        _tiles = std::move(tiles);
        endResetModel();
        emit countChanged();
        return;
    }
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        if (tiles.at(i) == _tiles.at(i))
            continue;
        _tiles[i] = tiles.at(i);
        emit dataChanged(index(int(i)), index(int(i)));
    }
}

void ProductTileModel::setQuantities(const QHash<QString, int> &units) {
    for (qsizetype i = 0; i < _tiles.size(); ++i) {
        // A product missing from the hash counts as 0, so a tile drops its old quantity once the
        // product is no longer listed.
        const int quantity = units.value(_tiles.at(i).productId, 0);
        if (_tiles.at(i).quantity == quantity)
            continue;
        _tiles[i].quantity = quantity;
        emit dataChanged(index(int(i)), index(int(i)), {QuantityRole});
    }
}
