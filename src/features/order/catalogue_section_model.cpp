/*
 * Serves catalogue sections to QML as a list and hands on the products of each as a nested model.
 * _sections and _tiles run in parallel: row i of one belongs to row i of the other, and
 * setSections changes their length only inside a model reset. When the headings are unchanged it
 * refills the existing tile models, so a view keeps its rows; quantities go straight to the tile
 * models.
 */
#include "features/order/catalogue_section_model.h"

CatalogueSectionModel::~CatalogueSectionModel() = default;

QVariant CatalogueSectionModel::data(const QModelIndex &index, int role) const {
    // A valid index has a row of 0 or more, so only the upper bound needs a test.
    if (!index.isValid() || index.row() >= _sections.size())
        return {};
    const CatalogueSection &section = _sections.at(index.row());
    switch (role) {
    case CategoryIdRole:
        return section.categoryId;
    case NameRole:
        return section.name;
    case IconRole:
        return section.icon;
    case ColorRole:
        return section.color;
    case TilesRole:
        return QVariant::fromValue<QObject *>(_tiles.at(index.row()));
    default:
        return {};
    }
}

QHash<int, QByteArray> CatalogueSectionModel::roleNames() const {
    return {{CategoryIdRole, "categoryId"}, {NameRole, "name"}, {IconRole, "icon"},
            {ColorRole, "sectionColor"},    {TilesRole, "tiles"}};
}

void CatalogueSectionModel::setSections(QList<CatalogueSection> sections) {
    // The length is compared first and guards the loop: with 3 old and 4 new sections it never
    // runs, so _sections.at(i) stays in range.
    bool sameHeadings = sections.size() == _sections.size();
    for (qsizetype i = 0; sameHeadings && i < sections.size(); ++i) {
        const CatalogueSection &now = sections.at(i);
        const CatalogueSection &before = _sections.at(i);
        sameHeadings = now.categoryId == before.categoryId && now.name == before.name && now.icon == before.icon &&
                       now.color == before.color;
    }
    if (sameHeadings) {
        for (qsizetype i = 0; i < sections.size(); ++i)
            _tiles.at(i)->setTiles(std::move(sections[i].tiles));
        return;
    }
    beginResetModel();
    // The views of the old sections may still hold their models until the reset is processed.
    for (ProductTileModel *tiles : std::as_const(_tiles))
        tiles->deleteLater();
    _tiles.clear();
    _sections.clear();
    for (CatalogueSection &section : sections) {
        auto *tiles = new ProductTileModel(this);
        tiles->setTiles(std::move(section.tiles));
        // The stored section is a heading only; clearing leaves it without tiles, whatever the
        // move left behind.
        section.tiles.clear();
        _tiles.append(tiles);
        _sections.append(std::move(section));
    }
    endResetModel();
    // Sent after the reset, so a binding on count reads the new list; a mere rename sends it too.
    emit countChanged();
}

// Reaches only the tile models that exist now; the units are not kept for models a later
// setSections makes.
void CatalogueSectionModel::setQuantities(const QHash<QString, int> &units) {
    for (ProductTileModel *tiles : std::as_const(_tiles))
        tiles->setQuantities(units);
}
