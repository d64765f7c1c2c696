#pragma once

#include "core/models/seat.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// Which pre-orders the list shows: the status filter ("open", a status, "all"), the time filter
// ("upcoming", "today", "past", "date:yyyy-MM-dd", "all") with exclusive bounds, and a free-text
// search; sorted by due time with untimed ones last. Pure functions of the seats, the filters,
// the search text and one reading of the clock.
namespace PreOrderFilter {

inline const QString pickDate = QStringLiteral("__pick_date__");

// The date of a "date:yyyy-MM-dd" filter; none for any other value or a date that does not parse.
std::optional<QDate> filterDate(const QString &timeFilter);
// "date:yyyy-MM-dd"
QString dateFilter(const QDate &date);

bool matchesStatus(const Seat &seat, const QString &statusFilter);
bool matchesTime(const Seat &seat, const QString &timeFilter, const QDateTime &now);
// The trimmed, lower-cased search in the name, the notes or an item's product name.
bool matchesSearch(const Seat &seat, const QString &search);

QList<Seat> filteredSeats(const QList<Seat> &seats, const QString &timeFilter, const QString &statusFilter,
                          const QString &search, const QDateTime &now);

// "Bald fallig (1 Std.)", "Heute", "Vergangene", "14.03.2025", "Alle"; empty for anything else.
QString filterLabel(const QString &timeFilter);
// "Offen", "Alle Status", a status's label; empty for anything else.
QString statusFilterLabel(const QString &statusFilter);
// The summary line: "<time> · <status> — <n> Vorbestellung(en)".
QString summary(const QString &timeFilter, const QString &statusFilter, qsizetype count);
// The text of an empty list, by the time filter alone.
QString emptyText(const QString &timeFilter);

} // namespace PreOrderFilter
