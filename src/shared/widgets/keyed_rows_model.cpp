/*
 * Takes a whole new list and tells the view as little as possible about it: a reset when the ids
 * differ, otherwise one change signal per differing row.
 */
#include "shared/widgets/keyed_rows_model.h"

namespace {
constexpr int rowRole = Qt::UserRole + 1;

// A row without an "id" gives an invalid value, and two of those compare equal.
QVariant keyOf(const QVariant &row) { return row.toMap().value(QStringLiteral("id")); }
} // namespace

bool KeyedRowsModel::sameKeys(const QVariantList &rows) const {
    if (rows.size() != _rows.size())
        return false;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (keyOf(rows.at(i)) != keyOf(_rows.at(i)))
            return false;
    }
    return true;
}

void KeyedRowsModel::setRows(const QVariantList &rows) {
    if (!sameKeys(rows)) {
        // Compared before `_rows` is replaced. Ids a, b becoming b, a reset the model, but the
        // count stays 2 and is not announced.
        const bool countChanges = rows.size() != _rows.size();
        beginResetModel();
        _rows = rows;
        endResetModel();
        if (countChanges)
            emit countChanged();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i) == _rows.at(i))
            continue;
        // Stored before the signal, because views read the row back through `data` while handling
        // it.
        _rows[i] = rows.at(i);
        const QModelIndex changed = index(int(i));
        emit dataChanged(changed, changed, {rowRole});
    }
}

int KeyedRowsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QVariant KeyedRowsModel::data(const QModelIndex &index, int role) const {
    if (role != rowRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return _rows.at(index.row());
}

QHash<int, QByteArray> KeyedRowsModel::roleNames() const { return {{rowRole, "modelData"}}; }
