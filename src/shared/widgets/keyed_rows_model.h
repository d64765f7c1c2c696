#pragma once

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// A list of rows (each a QVariantMap with an "id") for a view's delegates, which read a row as
// `modelData`. A new list with the same ids in the same order changes the rows that differ in
// place, so the view keeps its delegates (a section's badge count changes on every order); only
// another set or order of ids makes the view build its delegates anew. Bound to the plain list
// instead, a view built every row again whenever one badge changed.
class KeyedRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(const QVariantList &rows);
    int count() const { return int(_rows.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    bool sameKeys(const QVariantList &rows) const;

    QVariantList _rows;
};
