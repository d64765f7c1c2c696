/*
 * Serves a flat list of seat tiles to QML and turns each new list into the smallest row signals
 * the update steps can find. Views read through data() by role, while update() is where the stored
 * tiles change, pairing old and new rows by seat id. Every structural change sits between its
 * begin and end call, so views and list stay in step.
 */
#include "features/table_map/seat_tile_model.h"

#include <algorithm>

int SeatTileModel::rowCount(const QModelIndex &parent) const {
    // A flat list has no children, so a valid parent gets 0 rows.
    return parent.isValid() ? 0 : static_cast<int>(_tiles.size());
}

QString SeatTileModel::accessibleText(const SeatTile &tile) {
    if (!tile.occupied)
        return QStringLiteral("Frei");
    QStringList parts{QStringLiteral("Besetzt")};
    // An empty part is left out, not joined: an occupied seat with initials AB but no readable
    // time gives "Besetzt, AB", without a stray comma.
    if (!tile.durationText.isEmpty())
        parts.append(tile.durationText);
    if (tile.initials)
        parts.append(*tile.initials);
    return parts.join(QStringLiteral(", "));
}

QVariant SeatTileModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= _tiles.size())
        return {};
    const SeatTile &tile = _tiles.at(index.row());
    switch (role) {
    case SeatIdRole:
        return tile.seatId;
    case NameRole:
        return tile.name;
    case OccupiedRole:
        return tile.occupied;
    case StatusTextRole:
        return tile.occupied ? QStringLiteral("Besetzt") : QStringLiteral("Frei");
    case DurationTextRole:
        return tile.durationText;
    case InitialsRole:
        // No initials become an empty string, so QML gets a string in every row.
        return tile.initials.value_or(QString());
    case AccessibleTextRole:
        return accessibleText(tile);
    case FillRole:
        return tile.colors.fill;
    case BorderRole:
        return tile.colors.border;
    case TextColorRole:
        return tile.colors.text;
    case StatusColorRole:
        return tile.colors.status;
    case AccentRole:
        return tile.colors.accent;
    case BadgeFillRole:
        return tile.colors.badgeFill;
    case BadgeBorderRole:
        return tile.colors.badgeBorder;
    default:
        return {};
    }
}

// QML delegates bind to these names. A new role needs its enum value, its case in data() and its
// name here.
QHash<int, QByteArray> SeatTileModel::roleNames() const {
    return {{SeatIdRole, "seatId"},
            {NameRole, "name"},
            {OccupiedRole, "occupied"},
            {StatusTextRole, "statusText"},
            {DurationTextRole, "durationText"},
            {InitialsRole, "initials"},
            {AccessibleTextRole, "accessibleText"},
            {FillRole, "fillColour"},
            {BorderRole, "borderColour"},
            {TextColorRole, "textColour"},
            {StatusColorRole, "statusColour"},
            {AccentRole, "accentColour"},
            {BadgeFillRole, "badgeFillColour"},
            {BadgeBorderRole, "badgeBorderColour"}};
}

// Searches from the given row on, so update() can pass over rows it has already settled; -1 when
// the id is not found there.
qsizetype SeatTileModel::rowOf(const QString &seatId, qsizetype from) const {
    for (qsizetype row = from; row < _tiles.size(); ++row) {
        if (_tiles.at(row).seatId == seatId)
            return row;
    }
    return -1;
}

// Example: A, B, C becomes C, A, D. B is removed, leaving A, C; C moves from row 1 to row 0; A
// already matches at row 1; D is inserted at row 2. The count is 3 before and after, so
// countChanged stays silent.
void SeatTileModel::update(const QList<SeatTile> &tiles) {
    const qsizetype before = _tiles.size();
    // Seats that are gone, from the back so the rows ahead keep their numbers.
    for (qsizetype row = _tiles.size() - 1; row >= 0; --row) {
        // A reference into the list: it must not be read after removeAt below.
        const QString &id = _tiles.at(row).seatId;
        const bool kept = std::any_of(tiles.cbegin(), tiles.cend(), [&](const SeatTile &tile) { return tile.seatId == id; });
        if (!kept) {
            beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
            _tiles.removeAt(row);
            endRemoveRows();
        }
    }
    // Then each wanted tile at its place: changed in place, moved up from further down, or new.
    for (qsizetype row = 0; row < tiles.size(); ++row) {
        const SeatTile &wanted = tiles.at(row);
        // On entering each pass, the rows before this one already equal the wanted tiles. That
        // keeps the insert position below within the list.
        if (row < _tiles.size() && _tiles.at(row).seatId == wanted.seatId) {
            if (!(_tiles.at(row) == wanted)) {
                _tiles[row] = wanted;
                const QModelIndex changed = index(static_cast<int>(row));
                emit dataChanged(changed, changed);
            }
            continue;
        }
        // This row's id was just ruled out and earlier rows are settled, so a match can only lie
        // further down. Moves therefore always go up, where the destination given to beginMoveRows
        // is also the final row.
        const qsizetype found = rowOf(wanted.seatId, row + 1);
        if (found >= 0) {
            beginMoveRows({}, static_cast<int>(found), static_cast<int>(found), {}, static_cast<int>(row));
            _tiles.move(found, row);
            endMoveRows();
            // A move tells views only about position; changed contents need their own signal, sent
            // after endMoveRows so the index means the new row.
            if (!(_tiles.at(row) == wanted)) {
                _tiles[row] = wanted;
                const QModelIndex changed = index(static_cast<int>(row));
                emit dataChanged(changed, changed);
            }
        } else {
            beginInsertRows({}, static_cast<int>(row), static_cast<int>(row));
            _tiles.insert(row, wanted);
            endInsertRows();
        }
    }
    // Rows left over behind the wanted ones (a seat id the old list held twice).
    if (_tiles.size() > tiles.size()) {
        // The last row is inclusive: old A, A against wanted A removes rows 1 to 1.
        beginRemoveRows({}, static_cast<int>(tiles.size()), static_cast<int>(_tiles.size() - 1));
        _tiles.resize(tiles.size());
        endRemoveRows();
    }
    if (_tiles.size() != before)
        emit countChanged();
}
