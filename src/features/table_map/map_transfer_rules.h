#pragma once

#include "core/models/map_data.h"
#include "shared/widgets/seat_grid_rules.h"

#include <QHash>
#include <QList>
#include <QString>

// The pure rules of the table map's transfer dialog: which tables are offered, how they are
// grouped and ordered, what a search finds and how many columns the grid has.
namespace MapTransfer {

using SeatGridRules::mainAreaName;

struct Group {
    QString name;
    QList<Seat> seats; // in map-data order
};

// Every active seat of the map data but the source, in map-data order, whatever its section
// (pre-order, customer and special-booking seats too).
QList<Seat> candidates(const Seat &source, const MapData &data);

// The candidates by the name of their section ("Hauptbereich" for a section id the map data
// lacks): "Hauptbereich" first, the others in plain character-code order.
QList<Group> groups(const QList<Seat> &candidates, const QList<Section> &sections);

// The seats whose name holds the search text (SeatGridRules::nameMatches).
QList<Seat> filteredSeats(const QList<Seat> &seats, const QString &search);

// Seat id to whether an active cart occupies it.
QHash<QString, bool> occupiedFlags(const QList<Seat> &candidates, const MapData &data);

// The cart whose id and version the transfer falls back on when the backend has no cart for the
// source: the source's active cart in the map data, never an earlier completed one (its version
// would make the backend move a paid cart, or refuse a fresh one). None when it has none.
const Cart *fallbackCart(const Seat &source, const MapData &data);

} // namespace MapTransfer
