/*
 * Turns a fixed picker input and a changing search text into the nested lists the dialog shows.
 * The input is taken once at construction, so the groups and the occupied marks stay as they were
 * then. Only the search text changes, and its signal makes bound views read groups() again, which
 * filters each group anew.
 */
#include "features/order/seat_picker_dialog_state.h"

#include <QVariantMap>

SeatPickerDialogState::SeatPickerDialogState(SeatPickerRules::PickerInput input, QObject *parent)
    : DialogState(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/features/order/SeatPickerDialog.qml")), true, parent),
      _input(std::move(input)) {}

void SeatPickerDialogState::setSearchText(const QString &text) {
    if (text == _searchText)
        return;
    _searchText = text;
    emit changed();
}

QList<Seat> SeatPickerDialogState::filteredSeats(const QString &group) const {
    return SeatPickerRules::filteredSeats(_input, group, _searchText);
}

QVariantList SeatPickerDialogState::groups() const {
    QVariantList groups;
    // A group keeps its entry even when the search leaves it no seats; its count is then 0.
    for (const QString &group : _input.groupNames) {
        QVariantList seats;
        const QList<Seat> found = filteredSeats(group);
        for (const Seat &seat : found)
            seats.append(QVariantMap{{QStringLiteral("id"), seat.id},
                                     {QStringLiteral("name"), seat.name},
                                     {QStringLiteral("occupied"), _input.occupied.value(seat.id, false)}});
        groups.append(QVariantMap{{QStringLiteral("name"), group},
                                  {QStringLiteral("count"), int(found.size())},
                                  {QStringLiteral("emptyText"), emptyText()},
                                  {QStringLiteral("seats"), seats}});
    }
    return groups;
}

void SeatPickerDialogState::choose(const QString &seatId, const QString &seatName) {
    // The result uses the same "id" and "name" keys as the seat entries in groups().
    close(QVariantMap{{QStringLiteral("id"), seatId}, {QStringLiteral("name"), seatName}});
}
