#pragma once

#include "features/order/local_cart_item.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

struct CatalogueData;

// The cart panel's lines, one row per cart line in cart order. Filled from the screen's state in
// the frame of the change (a tap shows before its save has been answered); rows whose content is
// unchanged are left alone, so a scrolled list keeps its place.
class CartLineModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the order screen")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1, // the catalogue's short label when it has one, else the line's name
        ProductNameRole,             // the line's own name (the bottom sheet shows this)
        LineIndexRole,
        NewBadgeRole,    // "neu", "2 neu" or empty
        CancelBadgeRole, // "-2" or empty
        PriceTextRole,   // the unit price, "€3,50"
        QuantityRole,
        SideGroupsRole, // [{heading, rows: [{sign, name, amount}]}]
        NotesRole,      // empty without a note
    };

    struct Row {
        QString name;
        QString productName;
        QString newBadge;
        QString cancelBadge;
        QString priceText;
        int quantity = 0;
        QVariantList sideGroups;
        QString notes;
        bool operator==(const Row &) const = default;
    };

    struct Inputs {
        const QList<LocalCartItem> *lines = nullptr;
        const QList<PendingCancellation> *pendingCancellations = nullptr;
        std::shared_ptr<const CatalogueData> catalogue; // null while it loads
        bool monitorEnabled = false;
        bool acceptedByKitchen = false;
    };

    explicit CartLineModel(QObject *parent = nullptr);

    // The rows for the screen's state now.
    void update(const Inputs &inputs);
    const QList<Row> &rows() const { return _rows; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QString shortLabelOf(const std::shared_ptr<const CatalogueData> &catalogue, const QString &productId);

    QList<Row> _rows;
    std::shared_ptr<const CatalogueData> _labelsOf;
    QHash<QString, QString> _shortLabels;
};
