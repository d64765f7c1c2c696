/*
 * Works out what a seat picker offers from its arguments alone. offeredSeats() narrows the seats,
 * pickerInput() groups what it is given and marks the taken ones, and filteredSeats() searches one
 * finished group on request. pickerInput() drops no seat itself, so the narrowing has to come
 * first.
 */
#include "features/order/seat_picker_rules.h"

#include "core/utils/ids.h"

#include <algorithm>

namespace SeatPickerRules {

bool isBlockedTransferTarget(const QString &seatId) {
    static const QStringList virtualSeatStarts{QStringLiteral("special-voucher-"),
                                               QStringLiteral("special-deposit-return-"),
                                               QStringLiteral("pre-order-"), QStringLiteral("customer-")};
    // "/seat/pre-order-7" becomes "pre-order-7" and is blocked. Only the start counts, so
    // "table-customer-1" is not.
    const QString rest = Ids::withoutSeatPrefix(seatId);
    return std::any_of(virtualSeatStarts.cbegin(), virtualSeatStarts.cend(),
                       [&rest](const QString &start) { return rest.startsWith(start); });
}

QList<Seat> offeredSeats(const QList<Seat> &seats, const QString &currentSeatId) {
    // The route may carry the seat with or without "/seat/": both forms name the current seat.
    const QString current = Ids::withSeatPrefix(currentSeatId);
    QList<Seat> offered;
    for (const Seat &seat : seats) {
        if (Ids::withSeatPrefix(seat.id) != current && seat.active && !isBlockedTransferTarget(seat.id))
            offered.append(seat);
    }
    return offered;
}

QString groupName(const Seat &seat, const QHash<QString, QString> &sectionNames) {
    // Seats are grouped by name, not by section id, so two sections with the same name share one
    // group.
    return sectionNames.value(seat.section, mainAreaName);
}

QStringList sortedGroupNames(QStringList names) {
    // std::sort needs a strict order: groupComesBefore must give false for two equal names.
    std::sort(names.begin(), names.end(), SeatGridRules::groupComesBefore);
    return names;
}

bool isOccupied(const Seat &seat, const MapData &data) { return data.seatCarts().hasOpenCartWithPrefixedId(seat.id); }

PickerInput pickerInput(const QList<Seat> &offered, const MapData &data, const QString &title) {
    QHash<QString, QString> sectionNames;
    for (const Section &section : data.sections)
        sectionNames.insert(section.id, section.name);
    PickerInput input;
    input.title = title;
    for (const Seat &seat : offered) {
        const QString group = groupName(seat, sectionNames);
        // This check has to run before the append to seatsByGroup, because operator[] creates the
        // group and its name would then never be listed. Seats in groups A, B, A give the names A,
        // B.
        if (!input.seatsByGroup.contains(group))
            input.groupNames.append(group);
        input.seatsByGroup[group].append(seat);
        input.occupied.insert(seat.id, isOccupied(seat, data));
    }
    input.groupNames = sortedGroupNames(input.groupNames);
    return input;
}

QList<Seat> filteredSeats(const PickerInput &input, const QString &group, const QString &searchText) {
    const QList<Seat> seats = input.seatsByGroup.value(group);
    if (searchText.isEmpty())
        return seats;
    QList<Seat> found;
    for (const Seat &seat : seats) {
        if (SeatGridRules::nameMatches(seat.name, searchText))
            found.append(seat);
    }
    return found;
}

QString emptyText(const QString &searchText) {
    // A single space already counts as searching, in step with filteredSeats(), which tests the
    // same untrimmed text.
    return searchText.isEmpty() ? QStringLiteral("Keine Tische") : QStringLiteral("Keine Tische gefunden");
}

} // namespace SeatPickerRules
