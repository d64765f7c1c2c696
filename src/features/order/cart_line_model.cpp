/*
 * Turns the order screen's cart state into display-ready rows for a QML list. Each update builds a
 * complete new row list from the inputs, then compares it by position with the rows held and
 * signals only the differences to the view. Texts, badges and side groups are worked out during
 * that update, so reading a role just hands out a stored value. Short labels come from a lookup
 * table that is kept between updates.
 */
#include "features/order/cart_line_model.h"

#include "core/models/catalogue_data.h"
#include "core/utils/bidi_text.h"
#include "core/utils/currency_text.h"
#include "features/order/cart_panel_rules.h"

#include <QVariantMap>

namespace {
QVariantList sideGroupsOf(const QList<Side> &sides) {
    QVariantList groups;
    for (const CartPanelRules::SideGroupRows &group : CartPanelRules::groupSides(sides)) {
        QVariantList rows;
        for (const Side &side : group.sides) {
            rows.append(QVariantMap{{QStringLiteral("sign"), CartPanelRules::sideSign(side.price)},
                                    {QStringLiteral("name"), withoutBidiControls(side.name)},
                                    {QStringLiteral("amount"), CartPanelRules::sideAmountText(side.price)}});
        }
        groups.append(QVariantMap{{QStringLiteral("heading"), withoutBidiControls(group.heading)}, {QStringLiteral("rows"), rows}});
    }
    return groups;
}
} // namespace

CartLineModel::CartLineModel(QObject *parent) : QAbstractListModel(parent) {}

QString CartLineModel::shortLabelOf(const std::shared_ptr<const CatalogueData> &catalogue, const QString &productId) {
    if (!catalogue)
        return {};
    // Without a catalogue the table stays as it is, and rows fall back to the line's own name.
    if (catalogue != _labelsOf) {
        // Built once per catalogue: a panel of 150 lines must not search the products 150 times.
        _labelsOf = catalogue;
        _shortLabels.clear();
        for (const Product &product : catalogue->products) {
            // With duplicate product ids, the first non-empty label wins.
            if (product.shortLabel && !product.shortLabel->isEmpty() && !_shortLabels.contains(product.id))
                _shortLabels.insert(product.id, *product.shortLabel);
        }
    }
    return _shortLabels.value(productId);
}

void CartLineModel::update(const Inputs &inputs) {
    // Null inputs count as empty lists; the statics give the references below something to bind to
    // without copying the cart.
    static const QList<LocalCartItem> noLines;
    static const QList<PendingCancellation> noCancellations;
    const QList<LocalCartItem> &lines = inputs.lines ? *inputs.lines : noLines;
    const QList<PendingCancellation> &pending = inputs.pendingCancellations ? *inputs.pendingCancellations : noCancellations;

    QList<Row> next;
    next.reserve(lines.size());
    for (const LocalCartItem &line : lines) {
        Row row;
        // Names and notes come from the backend (a guest's QR order too): shown without bidi controls.
        row.productName = withoutBidiControls(line.productName);
        const QString shortLabel = shortLabelOf(inputs.catalogue, line.productId);
        row.name = shortLabel.isEmpty() ? row.productName : withoutBidiControls(shortLabel);
        row.newBadge = CartPanelRules::newItemsLabel(
            CartPanelRules::newItemsCount(line, inputs.monitorEnabled, inputs.acceptedByKitchen));
        // Counted by product id, not by line, so two lines of one product show the same number.
        const int cancelled = CartPanelRules::pendingCancellationCount(pending, line.productId);
        if (cancelled > 0)
            row.cancelBadge = QStringLiteral("-%1").arg(cancelled);
        row.priceText = formatCurrency(line.price);
        row.quantity = line.quantity;
        if (!line.sides.isEmpty())
            row.sideGroups = sideGroupsOf(line.sides);
        // A note of only spaces counts as none. Trimming serves the test alone, so a shown note
        // keeps its outer spaces. A missing note reads as empty here, so the dereference is
        // reached only when there is one.
        row.notes = line.notes.value_or(QString()).trimmed().isEmpty() ? QString() : withoutBidiControls(*line.notes);
        next.append(std::move(row));
    }

    // Rows are matched by position: going from 5 to 3 removes rows 3 and 4 and compares 0 to 2,
    // while 3 to 5 compares 0 to 2 and inserts 3 and 4. Deleting the first line therefore removes
    // the last row and rewrites those before it that differ.
    const qsizetype common = std::min(_rows.size(), next.size());
    const qsizetype oldSize = _rows.size();
    if (next.size() < oldSize) {
        // Qt expects the last index inclusive, and the rows may change only between the begin and
        // end calls.
        beginRemoveRows({}, int(next.size()), int(oldSize - 1));
        _rows.resize(next.size());
        endRemoveRows();
    }
    for (qsizetype i = 0; i < common; ++i) {
        if (_rows[i] == next[i])
            continue;
        _rows[i] = next[i];
        emit dataChanged(index(int(i)), index(int(i)));
    }
    if (next.size() > oldSize) {
        beginInsertRows({}, int(oldSize), int(next.size() - 1));
        for (qsizetype i = oldSize; i < next.size(); ++i)
            _rows.append(next[i]);
        endInsertRows();
    }
    // Sent after the rows have settled, so a binding that reads the count gets the new size.
    if (next.size() != oldSize)
        emit countChanged();
}

// A flat list has no children, so a valid parent has zero rows.
int CartLineModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(_rows.size()); }

QVariant CartLineModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const Row &row = _rows[index.row()];
    switch (role) {
    case NameRole:
        return row.name;
    case ProductNameRole:
        return row.productName;
    case LineIndexRole:
        return index.row();
    case NewBadgeRole:
        return row.newBadge;
    case CancelBadgeRole:
        return row.cancelBadge;
    case PriceTextRole:
        return row.priceText;
    case QuantityRole:
        return row.quantity;
    case SideGroupsRole:
        return row.sideGroups;
    case NotesRole:
        return row.notes;
    default:
        return {};
    }
}

QHash<int, QByteArray> CartLineModel::roleNames() const {
    return {{NameRole, "name"},           {ProductNameRole, "productName"}, {LineIndexRole, "lineIndex"},
            {NewBadgeRole, "newBadge"},   {CancelBadgeRole, "cancelBadge"}, {PriceTextRole, "priceText"},
            {QuantityRole, "quantity"},   {SideGroupsRole, "sideGroups"},   {NotesRole, "notes"}};
}
