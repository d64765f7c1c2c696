/*
 * Turns a section's seats into list rows and keeps them in step with the filters and the search.
 * update and setSearch both lead to refilter, which filters the stored seats, builds a card for
 * each one kept and passes the cards to updateRows, which edits the held rows step by step instead
 * of resetting the model. The summary, the empty text and the menus are computed on demand from
 * the same stored state and announced together by changed. The clock is kept as a bare pointer, so
 * it must outlive any later setSearch.
 */
#include "features/table_map/pre_order_list_model.h"

#include "core/utils/bidi_text.h"
#include "core/utils/clock.h"
#include "core/utils/exception_text.h"
#include "features/table_map/pre_order_filter.h"
#include "features/table_map/pre_order_texts.h"

#include <algorithm>

namespace {
// Used by chips and by card, so that the chips and the rest count add up: 7 items give 5 chips and
// "+2 weitere".
constexpr qsizetype chipCount = 5;

QVariantMap menuEntry(const QString &text, const QString &value, bool marked) {
    return {{QStringLiteral("text"), text}, {QStringLiteral("value"), value}, {QStringLiteral("marked"), marked}};
}

// The count comes from the seat's own field, not from the item list: a count of 3 with items worth
// 23 reads "3 Artikel -- 23.00 EUR". A missing count reads "0 Artikel", and without items the
// amount is left out.
QString itemsText(const Seat &seat) {
    QString text = QString::number(seat.preOrderItemCount.value_or(0)) + QStringLiteral(" Artikel");
    if (seat.preOrderItems && !seat.preOrderItems->isEmpty())
        text += QStringLiteral(" -- ") + PreOrderTexts::formatAmount(PreOrderTexts::itemsTotal(seat.preOrderItems));
    return text;
}

QStringList chips(const QList<Json> &items) {
    QStringList out;
    for (qsizetype i = 0; i < qMin(items.size(), chipCount); ++i) {
        const Json &item = items.at(i);
        // An entry that is not a map still takes up a chip, because card computes the rest count
        // from all entries.
        if (!item.is_object()) {
            out.append(QStringLiteral("?"));
            continue;
        }
        const double quantity = PreOrderTexts::itemQuantity(item);
        const QString prefix = quantity > 1 ? PreOrderTexts::quantityText(quantity) + QStringLiteral("x ") : QString();
        out.append(prefix + PreOrderTexts::itemName(item));
    }
    return out;
}
} // namespace

int PreOrderListModel::rowCount(const QModelIndex &parent) const {
    // The list is flat: rows have no children, so a valid parent has none to count.
    return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

QVariant PreOrderListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= _rows.size())
        return {};
    const Row &row = _rows.at(index.row());
    if (role == SeatIdRole)
        return row.seatId;
    if (role == CardRole)
        return row.card;
    return {};
}

QHash<int, QByteArray> PreOrderListModel::roleNames() const { return {{SeatIdRole, "seatId"}, {CardRole, "card"}}; }

QVariantMap PreOrderListModel::card(const Seat &seat, const QDateTime &now) {
    QVariantMap card{{QStringLiteral("seatId"), seat.id}};
    // A quantity or price that is not a number throws in the helpers. The total reads all map
    // entries, so a bad price in the seventh item fails the card although that item has no chip.
    try {
        const QList<Json> items = seat.preOrderItems.value_or(QList<Json>());
        card.insert(QStringLiteral("name"), withoutBidiControls(seat.name));
        card.insert(QStringLiteral("statusLabel"), PreOrderTexts::statusLabel(seat.preOrderStatus));
        card.insert(QStringLiteral("statusColour"), PreOrderTexts::statusColor(seat.preOrderStatus));
        card.insert(QStringLiteral("itemsText"), itemsText(seat));
        card.insert(QStringLiteral("timeText"), PreOrderTexts::formatScheduledTime(seat.preOrderScheduledFor, now));
        card.insert(QStringLiteral("timeUntil"), PreOrderTexts::timeUntil(seat.preOrderScheduledFor, now));
        card.insert(QStringLiteral("overdue"), PreOrderTexts::isOverdue(seat.preOrderScheduledFor, now));
        card.insert(QStringLiteral("notes"), seat.preOrderNotes.value_or(QString()));
        card.insert(QStringLiteral("chips"), chips(items));
        card.insert(QStringLiteral("moreText"), items.size() > chipCount
                                                    ? QStringLiteral("+") + QString::number(items.size() - chipCount) +
                                                          QStringLiteral(" weitere")
                                                    : QString());
    } catch (...) {
        // A new map is returned, so the fields filled in before the failure do not reach the view.
        return {{QStringLiteral("seatId"), seat.id}, {QStringLiteral("error"), exceptionText(std::current_exception())}};
    }
    return card;
}

void PreOrderListModel::update(const QString &sectionId, const QList<Seat> &seats, const QString &timeFilter,
                               const QString &statusFilter, const Clock &clock) {
    _clock = &clock;
    if (sectionId != _sectionId) {
        _sectionId = sectionId;
        if (!_search.isEmpty()) {
            // Cleared here and not through setSearch, which would refilter while _seats still
            // holds the previous section's seats.
            _search.clear();
            emit searchChanged();
        }
    }
    _seats = seats;
    _timeFilter = timeFilter;
    _statusFilter = statusFilter;
    refilter(clock.now());
}

void PreOrderListModel::setSearch(const QString &search) {
    if (search == _search)
        return;
    _search = search;
    emit searchChanged();
    // Before the first update there is no clock to read, so the text is only stored.
    if (_clock)
        refilter(_clock->now());
}

// The filter and the cards share one reading of the clock, so a seat cannot be kept as upcoming
// and then be drawn as overdue because time passed in between.
void PreOrderListModel::refilter(const QDateTime &now) {
    _listed = PreOrderFilter::filteredSeats(_seats, _timeFilter, _statusFilter, _search, now);
    QList<Row> rows;
    rows.reserve(_listed.size());
    for (const Seat &seat : _listed)
        rows.append(Row{seat.id, card(seat, now)});
    // _listed is already replaced here, so a handler of the row signals that reads summaryText
    // gets the new count.
    updateRows(rows);
    emit changed();
}

QString PreOrderListModel::summaryText() const {
    return PreOrderFilter::summary(_timeFilter, _statusFilter, _listed.size());
}

QString PreOrderListModel::emptyText() const { return PreOrderFilter::emptyText(_timeFilter); }

QVariantList PreOrderListModel::timeMenu() const {
    // A stored date that does not parse names no date: the entry asks for one, unmarked.
    const std::optional<QDate> date = PreOrderFilter::filterDate(_timeFilter);
    // The filter "date:2025-03-14" reads "Datum: 14.03.2025" and is marked, but the entry's value
    // stays pickDate and does not become the filter itself.
    const QString dateText = date ? QStringLiteral("Datum: ") + date->toString(QStringLiteral("dd.MM.yyyy"))
                                  : QStringLiteral("Datum wahlen...");
    return {menuEntry(QStringLiteral("Bald fallig (1 Std.)"), QStringLiteral("upcoming"), _timeFilter == QLatin1String("upcoming")),
            menuEntry(QStringLiteral("Heute"), QStringLiteral("today"), _timeFilter == QLatin1String("today")),
            menuEntry(dateText, PreOrderFilter::pickDate, date.has_value()),
            menuEntry(QStringLiteral("Alle anzeigen"), QStringLiteral("all"), _timeFilter == QLatin1String("all")),
            menuEntry(QStringLiteral("Vergangene"), QStringLiteral("past"), _timeFilter == QLatin1String("past"))};
}

QVariantList PreOrderListModel::statusMenu() const {
    QVariantList entries;
    const QList<std::pair<QString, QString>> choices{
        {QStringLiteral("Offen (alle)"), QStringLiteral("open")},
        {QStringLiteral("Ausstehend"), QStringLiteral("pending")},
        {QStringLiteral("Bestatigt"), QStringLiteral("confirmed")},
        {QStringLiteral("In Zubereitung"), QStringLiteral("in-preparation")},
        {QStringLiteral("Bereit"), QStringLiteral("ready")},
        {QStringLiteral("Abgeschlossen"), QStringLiteral("completed")},
        {QStringLiteral("Storniert"), QStringLiteral("cancelled")},
        {QStringLiteral("Alle Status"), QStringLiteral("all")}};
    // The values differ, so at most one entry is marked; a filter outside this list marks none.
    for (const auto &[text, value] : choices)
        entries.append(menuEntry(text, value, value == _statusFilter));
    return entries;
}

qsizetype PreOrderListModel::rowOf(const QString &seatId, qsizetype from) const {
    for (qsizetype row = from; row < _rows.size(); ++row) {
        if (_rows.at(row).seatId == seatId)
            return row;
    }
    return -1;
}

// Brings _rows to the wanted order in three passes: drop unwanted ids, then insert, move or
// refresh position by position, then cut what is left over. Each structural change sits between
// its begin and end call, as Qt's model contract demands.
void PreOrderListModel::updateRows(const QList<Row> &rows) {
    const qsizetype before = _rows.size();
    // Runs from the back, so a removal does not shift the rows still to be checked.
    for (qsizetype row = _rows.size() - 1; row >= 0; --row) {
        const QString &id = _rows.at(row).seatId;
        const bool kept = std::any_of(rows.cbegin(), rows.cend(), [&](const Row &wanted) { return wanted.seatId == id; });
        if (!kept) {
            beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
            _rows.removeAt(row);
            endRemoveRows();
        }
    }
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const Row &wanted = rows.at(row);
        if (row >= _rows.size() || _rows.at(row).seatId != wanted.seatId) {
            // Positions before this one are settled, so the search starts behind it and cannot
            // pull a finished row away.
            const qsizetype found = rowOf(wanted.seatId, row + 1);
            if (found < 0) {
                beginInsertRows({}, static_cast<int>(row), static_cast<int>(row));
                _rows.insert(row, wanted);
                endInsertRows();
                continue;
            }
            // found is greater than row, so this is an upward move, for which the destination is
            // simply the new position. Held A, B, C with C, A, B wanted: C moves from 2 to 0, and
            // A and B then already match.
            beginMoveRows({}, static_cast<int>(found), static_cast<int>(found), {}, static_cast<int>(row));
            _rows.move(found, row);
            endMoveRows();
        }
        // Only a card that differs is announced, so an unchanged refresh causes no redraw.
        if (_rows.at(row).card != wanted.card) {
            _rows[row].card = wanted.card;
            const QModelIndex changed = index(static_cast<int>(row));
            emit dataChanged(changed, changed, {CardRole});
        }
    }
    // Rows left over behind the wanted ones (a seat id held twice).
    if (_rows.size() > rows.size()) {
        // Held A, A, B with A, B wanted: both A rows pass the first step, B moves up to 1, and the
        // second A is cut here.
        beginRemoveRows({}, static_cast<int>(rows.size()), static_cast<int>(_rows.size() - 1));
        _rows.resize(rows.size());
        endRemoveRows();
    }
    // One row removed and another inserted leave the size equal, so no signal is sent.
    if (_rows.size() != before)
        emit countChanged();
}
