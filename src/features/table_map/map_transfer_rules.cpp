/*
 * Turns the map data into what the transfer dialog offers. The source seat and the map data give
 * the candidates, which are split into named groups and flagged as occupied or free, while a
 * search text narrows a list of seats. Each function works on its arguments alone, so nothing is
 * remembered between calls.
 */
#include "features/table_map/map_transfer_rules.h"

#include "features/table_map/seat_occupancy.h"

#include <algorithm>

namespace MapTransfer {

QList<Seat> candidates(const Seat &source, const MapData &data) {
    QList<Seat> out;
    for (const Seat &seat : data.seats) {
        if (seat.active && seat.id != source.id)
            out.append(seat);
    }
    return out;
}

QList<Group> groups(const QList<Seat> &candidates, const QList<Section> &sections) {
    QHash<QString, QString> sectionNames;
    // The first section of an id names it, as a lookup by id finds it first.
    for (auto it = sections.crbegin(); it != sections.crend(); ++it)
        sectionNames.insert(it->id, it->name);
    QList<Group> out;
    QHash<QString, qsizetype> indexOf;
    // Grouping goes by name, not by section id: two sections of the same name share one group, and
    // a section itself named like mainAreaName also takes in the seats whose section id is
    // unknown.
    for (const Seat &seat : candidates) {
        const auto name = sectionNames.constFind(seat.section);
        const QString groupName = name != sectionNames.cend() ? *name : mainAreaName;
        qsizetype index = indexOf.value(groupName, -1);
        if (index < 0) {
            index = out.size();
            indexOf.insert(groupName, index);
            out.append(Group{groupName, {}});
        }
        out[index].seats.append(seat);
    }
    // The positions in indexOf hold only up to here, so no group may be looked up through them
    // after the sort.
    std::stable_sort(out.begin(), out.end(),
                     [](const Group &a, const Group &b) { return SeatGridRules::groupComesBefore(a.name, b.name); });
    return out;
}

QList<Seat> filteredSeats(const QList<Seat> &seats, const QString &search) {
    if (search.isEmpty())
        return seats;
    QList<Seat> out;
    for (const Seat &seat : seats) {
        if (SeatGridRules::nameMatches(seat.name, search))
            out.append(seat);
    }
    return out;
}

QHash<QString, bool> occupiedFlags(const QList<Seat> &candidates, const MapData &data) {
    QHash<QString, bool> out;
    for (const Seat &seat : candidates)
        out.insert(seat.id, SeatOccupancy::isSeatOccupied(seat.id, data));
    return out;
}

const Cart *fallbackCart(const Seat &source, const MapData &data) {
    return SeatOccupancy::activeCartForSeat(source.id, data);
}

} // namespace MapTransfer
