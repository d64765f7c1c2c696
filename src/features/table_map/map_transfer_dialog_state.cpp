/*
 * Offers the seats a cart can move to, one tab per group, narrowed by a search text. Tab names,
 * badges and seats are worked out from the groups on each read, so the setters only store their
 * value and emit changed().
 */
#include "features/table_map/map_transfer_dialog_state.h"

#include <QVariantMap>

MapTransferDialogState::MapTransferDialogState(QString sourceName, QList<MapTransfer::Group> groups,
                                               QHash<QString, bool> occupied, QObject *parent)
    : DialogState(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/features/table_map/MapTransferDialog.qml")), false, parent),
      _sourceName(std::move(sourceName)), _groups(std::move(groups)), _occupied(std::move(occupied)) {}

void MapTransferDialogState::setSearchText(const QString &text) {
    if (text == _searchText)
        return;
    _searchText = text;
    emit changed();
}

void MapTransferDialogState::setCurrentTab(int index) {
    // Refusing indexes outside the groups keeps the current tab usable for the lookup in seats().
    if (index == _currentTab || index < 0 || index >= _groups.size())
        return;
    _currentTab = index;
    emit changed();
}

QList<Seat> MapTransferDialogState::filteredSeats(const QString &groupName) const {
    for (const MapTransfer::Group &group : _groups) {
        if (group.name == groupName)
            return MapTransfer::filteredSeats(group.seats, _searchText);
    }
    return {};
}

QStringList MapTransferDialogState::tabNames() const {
    QStringList out;
    for (const MapTransfer::Group &group : _groups)
        out.append(group.name);
    return out;
}

// Counts the matches in every group, not just the current one, in the same order as tabNames().
QVariantList MapTransferDialogState::badges() const {
    QVariantList out;
    for (const MapTransfer::Group &group : _groups)
        out.append(int(MapTransfer::filteredSeats(group.seats, _searchText).size()));
    return out;
}

QVariantList MapTransferDialogState::seats() const {
    QVariantList out;
    // Without groups no index is valid, so the lookup below must not run.
    if (_groups.isEmpty())
        return out;
    // A seat missing from the occupied table counts as free.
    for (const Seat &seat : filteredSeats(_groups.at(_currentTab).name))
        out.append(QVariantMap{{QStringLiteral("id"), seat.id},
                               {QStringLiteral("name"), seat.name},
                               {QStringLiteral("occupied"), _occupied.value(seat.id)}});
    return out;
}

QString MapTransferDialogState::emptyText() const {
    // The search text alone chooses the wording; whether the list is empty is not checked here.
    return _searchText.isEmpty() ? QStringLiteral("Keine Tische") : QStringLiteral("Keine Tische gefunden");
}
