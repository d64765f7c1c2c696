#pragma once

#include "core/models/cart.h"
#include "core/models/map_data.h"
#include "core/models/seat.h"
#include "shared/widgets/seat_grid_rules.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The seat picker of the order screen's table transfer and split move as pure functions: which
// seats are offered, how they are grouped and ordered, which are taken, the search and the
// picker's layout by window width.
namespace SeatPickerRules {

using SeatGridRules::columnsFor;
using SeatGridRules::isNarrow;
using SeatGridRules::mainAreaName;

// The virtual seats of voucher sales, deposit returns, pre-orders and customers: one leading
// "/seat/" is taken off, then the id's start decides. They never receive moved lines.
bool isBlockedTransferTarget(const QString &seatId);

// The seats offered as targets, in map-data order: not the current seat (either id form, with or
// without "/seat/"), active, and not a blocked target.
QList<Seat> offeredSeats(const QList<Seat> &seats, const QString &currentSeatId);

// The name of the seat's section, or "Hauptbereich" when no section has that id.
QString groupName(const Seat &seat, const QHash<QString, QString> &sectionNames);

// Sorted by SeatGridRules::groupComesBefore.
QStringList sortedGroupNames(QStringList names);

// A seat is taken while an open cart of the map data (status "active" or "checkout", at least
// one line) sits on it, its seat id given "/seat/" where it has none and compared with the seat's
// id as written. Taken seats can still be picked.
bool isOccupied(const Seat &seat, const MapData &data);

// What the picker shows: the offered seats by group (map-data order within a group), the groups
// in order, the taken ones, and the title.
struct PickerInput {
    QHash<QString, QList<Seat>> seatsByGroup;
    QStringList groupNames;
    QHash<QString, bool> occupied; // by seat id; a seat missing counts as free
    QString title;
};
PickerInput pickerInput(const QList<Seat> &offered, const MapData &data, const QString &title);

// The group's seats whose name contains the search text, both in lower case; the text is used as
// typed (no trimming). An empty text keeps every seat; an unknown group has none.
QList<Seat> filteredSeats(const PickerInput &input, const QString &group, const QString &searchText);

// What an empty grid says: "Keine Tische gefunden" while searching, else "Keine Tische".
QString emptyText(const QString &searchText);

} // namespace SeatPickerRules
