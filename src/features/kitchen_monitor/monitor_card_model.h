#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The monitor's cards for its grid, one row per cart (the maps of MonitorCardContent::toVariant),
// kept by cart id. A refresh in which only a card's waiting time moved on changes just those
// roles of its row, so the card, and how far a cook has paged through its lines, stays; a card
// whose lines change gets only its new lines; carts that come or go insert or remove rows.
class MonitorCardModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the kitchen monitor's state")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Brings the rows to `cards`, in their order.
    void update(const QVariantList &cards);
    const QVariantList &cards() const { return _cards; }

signals:
    void countChanged();

private:
    // One role per key of a card, in this order.
    static const QStringList &keys();
    static QString idOf(const QVariant &card);
    qsizetype rowOf(const QString &cartId, qsizetype from) const;
    // Puts `wanted` into `row` and tells the view which of its roles changed.
    void change(qsizetype row, const QVariant &wanted);

    QVariantList _cards;
};
