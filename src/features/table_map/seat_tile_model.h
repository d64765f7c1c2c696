#pragma once

#include "features/table_map/seat_tile_values.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The tiles of the current section for the grid. Rows are updated by seat id: a refresh that
// changes a tile's colours or time changes that row in place, so its delegate (and a long press
// or a sheet opened from it) lives on; only seats that come or go insert or remove rows.
class SeatTileModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the table map's state")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        SeatIdRole = Qt::UserRole + 1,
        NameRole,
        OccupiedRole,
        StatusTextRole,
        DurationTextRole,
        InitialsRole,
        AccessibleTextRole,
        FillRole,
        BorderRole,
        TextColorRole,
        StatusColorRole,
        AccentRole,
        BadgeFillRole,
        BadgeBorderRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void update(const QList<SeatTile> &tiles);
    const QList<SeatTile> &tiles() const { return _tiles; }

    // What a screen reader says after the seat's name: "Besetzt, 1h 05m, AB" or "Frei".
    static QString accessibleText(const SeatTile &tile);

signals:
    void countChanged();

private:
    qsizetype rowOf(const QString &seatId, qsizetype from) const;

    QList<SeatTile> _tiles;
};
