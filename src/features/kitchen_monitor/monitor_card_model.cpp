/*
 * Holds the monitor's cards as a flat list model and brings it to a new list in small steps, so
 * views keep the rows that stay. update() removes, moves, inserts or changes rows by cart id, and
 * change() reports only the roles whose values differ. The order of keys() sets the role numbers
 * for data(), roleNames() and change() alike.
 */
#include "features/kitchen_monitor/monitor_card_model.h"

#include <QSet>
#include <QVariantMap>

// The position in this list is the role: the first key is Qt::UserRole + 1, so "elapsedText" at
// position 2 is Qt::UserRole + 3.
const QStringList &MonitorCardModel::keys() {
    static const QStringList names{QStringLiteral("cartId"),      QStringLiteral("headline"),
                                   QStringLiteral("elapsedText"), QStringLiteral("timeColour"),
                                   QStringLiteral("showKitchen"), QStringLiteral("showBar"),
                                   QStringLiteral("kitchenLines"), QStringLiteral("barLines")};
    return names;
}

// A valid parent is a card, and cards have no children.
int MonitorCardModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_cards.size());
}

QVariant MonitorCardModel::data(const QModelIndex &index, int role) const {
    // Built-in roles such as Qt::DisplayRole come out negative here and give an empty value below.
    const qsizetype key = role - (Qt::UserRole + 1);
    if (!index.isValid() || index.row() >= _cards.size() || key < 0 || key >= keys().size())
        return {};
    return _cards.at(index.row()).toMap().value(keys().at(key));
}

QHash<int, QByteArray> MonitorCardModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (qsizetype i = 0; i < keys().size(); ++i)
        names.insert(Qt::UserRole + 1 + static_cast<int>(i), keys().at(i).toUtf8());
    return names;
}

QString MonitorCardModel::idOf(const QVariant &card) { return card.toMap().value(QStringLiteral("cartId")).toString(); }

// The search begins at from, so rows already in place are not looked at again; -1 when the id is
// not found.
qsizetype MonitorCardModel::rowOf(const QString &cartId, qsizetype from) const {
    for (qsizetype row = from; row < _cards.size(); ++row) {
        if (idOf(_cards.at(row)) == cartId)
            return row;
    }
    return -1;
}

// Compares just the values under keys(). Equal cards send no signal, and a card whose waiting time
// alone moved on reports only the time's roles.
void MonitorCardModel::change(qsizetype row, const QVariant &wanted) {
    const QVariantMap was = _cards.at(row).toMap();
    const QVariantMap now = wanted.toMap();
    QList<int> roles;
    for (qsizetype i = 0; i < keys().size(); ++i) {
        if (was.value(keys().at(i)) != now.value(keys().at(i)))
            roles.append(Qt::UserRole + 1 + static_cast<int>(i));
    }
    if (roles.isEmpty())
        return;
    _cards[row] = wanted;
    const QModelIndex changed = index(static_cast<int>(row));
    emit dataChanged(changed, changed, roles);
}

// With A, B, C held and C, A, D wanted, B is removed first, C moves up to row 0, A already fits at
// row 1, and D is inserted at row 2. After each step of the second loop, the rows up to that one
// match the wanted list.
void MonitorCardModel::update(const QVariantList &cards) {
    const qsizetype before = _cards.size();
    QSet<QString> wantedIds;
    for (const QVariant &card : cards)
        wantedIds.insert(idOf(card));
    // Carts that are gone, from the back so the rows ahead keep their numbers.
    for (qsizetype row = _cards.size() - 1; row >= 0; --row) {
        if (!wantedIds.contains(idOf(_cards.at(row)))) {
            beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
            _cards.removeAt(row);
            endRemoveRows();
        }
    }
    // Then each wanted card at its place: changed in place, moved up from further down, or new.
    for (qsizetype row = 0; row < cards.size(); ++row) {
        const QString id = idOf(cards.at(row));
        if (row < _cards.size() && idOf(_cards.at(row)) == id) {
            change(row, cards.at(row));
            continue;
        }
        const qsizetype found = rowOf(id, row + 1);
        if (found >= 0) {
            // found is greater than row, so this is a real move upwards, as beginMoveRows()
            // requires. The content is compared only after the move has ended, when the card has
            // its new row number.
            beginMoveRows({}, static_cast<int>(found), static_cast<int>(found), {}, static_cast<int>(row));
            _cards.move(found, row);
            endMoveRows();
            change(row, cards.at(row));
        } else {
            beginInsertRows({}, static_cast<int>(row), static_cast<int>(row));
            _cards.insert(row, cards.at(row));
            endInsertRows();
        }
    }
    // Rows left over behind the wanted ones (a cart id the old list held twice).
    if (_cards.size() > cards.size()) {
        // With A, A held and A wanted, both pass the removal above and the second is cut off here.
        beginRemoveRows({}, static_cast<int>(cards.size()), static_cast<int>(_cards.size() - 1));
        _cards.resize(cards.size());
        endRemoveRows();
    }
    // Sent once, after all the steps, and not when as many cards came as went.
    if (_cards.size() != before)
        emit countChanged();
}
