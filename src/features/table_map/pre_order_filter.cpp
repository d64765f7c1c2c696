/*
 * Decides which pre-orders the list shows, in what order, and how the chosen filters are worded. A
 * seat has to carry a pre-order and pass the status, time and search checks; those kept are sorted
 * by due time. Filters are plain strings, with a chosen day written as a prefix and an ISO date,
 * and the same strings drive both the matching and the labels. The current time is passed in, so
 * one call judges all seats against the same moment.
 */
#include "features/table_map/pre_order_filter.h"

#include "features/table_map/pre_order_texts.h"

#include <algorithm>

namespace {
const QString datePrefix = QStringLiteral("date:");
constexpr qint64 day = 24 * 3600;

bool isOpenStatus(const QString &status) {
    return status == QLatin1String("pending") || status == QLatin1String("confirmed") ||
           status == QLatin1String("in-preparation") || status == QLatin1String("ready");
}

// Both bounds are exclusive.
bool within(const QDateTime &due, const QDateTime &after, const QDateTime &before) { return due > after && due < before; }

// The needle must already be in lower case, as only the text is converted here; a missing text
// never matches.
bool contains(const std::optional<QString> &text, const QString &needle) {
    return text && text->toLower().contains(needle);
}
} // namespace

namespace PreOrderFilter {

// None for a filter without the prefix and also for one whose date cannot be read, so callers need
// no check of their own.
std::optional<QDate> filterDate(const QString &timeFilter) {
    if (!timeFilter.startsWith(datePrefix))
        return std::nullopt;
    const QDate date = QDate::fromString(timeFilter.mid(datePrefix.size()), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// Must write the format that filterDate reads, as the string is the only carrier of the chosen
// day.
QString dateFilter(const QDate &date) { return datePrefix + date.toString(QStringLiteral("yyyy-MM-dd")); }

bool matchesStatus(const Seat &seat, const QString &statusFilter) {
    // A pre-order without a status counts as pending and so passes both "open" and "pending".
    const QString status = seat.preOrderStatus.value_or(QStringLiteral("pending"));
    if (statusFilter == QLatin1String("all"))
        return true;
    if (statusFilter == QLatin1String("open"))
        return isOpenStatus(status);
    return status == statusFilter;
}

bool matchesTime(const Seat &seat, const QString &timeFilter, const QDateTime &now) {
    // Without a due time a pre-order passes "upcoming" and "today" but not "past" or a chosen day.
    const std::optional<QDateTime> due = PreOrderTexts::dueTime(seat.preOrderScheduledFor);
    // The day begins at local midnight, hence the conversion before the date is taken.
    const QDateTime midnight(now.toLocalTime().date(), QTime(0, 0));
    // At 12:00 this keeps what is due between 11:45 and 13:00. One due at 11:50 is therefore still
    // upcoming and already matches "past" as well.
    if (timeFilter == QLatin1String("upcoming"))
        return !due || within(*due, now.addSecs(-15 * 60), now.addSecs(3600));
    if (timeFilter == QLatin1String("today"))
        return !due || within(*due, midnight, midnight.addSecs(day));
    if (timeFilter == QLatin1String("past"))
        return due && *due < now;
    if (const std::optional<QDate> date = filterDate(timeFilter)) {
        const QDateTime start(*date, QTime(0, 0));
        return due && within(*due, start, start.addSecs(day));
    }
    return true; // "all", and anything that names no filter
}

bool matchesSearch(const Seat &seat, const QString &search) {
    // Blanks around the search text are ignored, and a text of blanks alone matches everything.
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty())
        return true;
    if (seat.name.toLower().contains(needle) || contains(seat.preOrderNotes, needle))
        return true;
    if (!seat.preOrderItems)
        return false;
    // One matching product name is enough. Entries that are no objects or have no text as name are
    // passed over, so odd item data cannot make the search throw.
    return std::any_of(seat.preOrderItems->cbegin(), seat.preOrderItems->cend(), [&](const Json &item) {
        if (!item.is_object())
            return false;
        const auto name = item.find("productName");
        return name != item.end() && name->is_string() &&
               QString::fromStdString(name->get<std::string>()).toLower().contains(needle);
    });
}

QList<Seat> filteredSeats(const QList<Seat> &seats, const QString &timeFilter, const QString &statusFilter,
                          const QString &search, const QDateTime &now) {
    QList<Seat> kept;
    for (const Seat &seat : seats) {
        // Comes first because the status check would take a seat without a pre-order for a pending
        // one.
        if (seat.preOrderId && matchesStatus(seat, statusFilter) && matchesTime(seat, timeFilter, now) &&
            matchesSearch(seat, search))
            kept.append(seat);
    }
    // Stable, so untimed pre-orders keep their map order behind the timed ones.
    std::stable_sort(kept.begin(), kept.end(), [](const Seat &a, const Seat &b) {
        const std::optional<QDateTime> dueA = PreOrderTexts::dueTime(a.preOrderScheduledFor);
        const std::optional<QDateTime> dueB = PreOrderTexts::dueTime(b.preOrderScheduledFor);
        // Timed comes before untimed, and two untimed ones count as equal, which the sort needs
        // for a consistent order. Untimed A, 13:00 B, untimed C and 12:00 D become D, B, A, C.
        if (!dueA || !dueB)
            return dueA.has_value() && !dueB.has_value();
        return *dueA < *dueB;
    });
    return kept;
}

QString filterLabel(const QString &timeFilter) {
    if (timeFilter == QLatin1String("upcoming"))
        return QStringLiteral("Bald fallig (1 Std.)");
    if (timeFilter == QLatin1String("today"))
        return QStringLiteral("Heute");
    if (timeFilter == QLatin1String("past"))
        return QStringLiteral("Vergangene");
    if (timeFilter == QLatin1String("all"))
        return QStringLiteral("Alle");
    if (const std::optional<QDate> date = filterDate(timeFilter))
        return date->toString(QStringLiteral("dd.MM.yyyy"));
    return {};
}

QString statusFilterLabel(const QString &statusFilter) {
    if (statusFilter == QLatin1String("open"))
        return QStringLiteral("Offen");
    if (statusFilter == QLatin1String("all"))
        return QStringLiteral("Alle Status");
    // Only these statuses are passed on to statusLabel; an unknown filter gets an empty label.
    for (const char *status : {"pending", "confirmed", "in-preparation", "ready", "completed", "cancelled"}) {
        if (statusFilter == QLatin1String(status))
            return PreOrderTexts::statusLabel(statusFilter);
    }
    return {};
}

// Gives, for example, "Heute · Offen — 3 Vorbestellungen"; the singular is used for exactly 1, so
// 0 takes the plural.
QString summary(const QString &timeFilter, const QString &statusFilter, qsizetype count) {
    return filterLabel(timeFilter) + QStringLiteral(" · ") + statusFilterLabel(statusFilter) + QStringLiteral(" — ") +
           QString::number(count) + (count == 1 ? QStringLiteral(" Vorbestellung") : QStringLiteral(" Vorbestellungen"));
}

QString emptyText(const QString &timeFilter) {
    if (timeFilter == QLatin1String("upcoming"))
        return QStringLiteral("Keine Vorbestellungen in der nachsten Stunde");
    if (timeFilter == QLatin1String("today"))
        return QStringLiteral("Keine Vorbestellungen heute");
    if (timeFilter == QLatin1String("past"))
        return QStringLiteral("Keine vergangenen Vorbestellungen");
    // Follows the fixed names, and puts the chosen day into the sentence as filterLabel writes it.
    if (timeFilter.startsWith(datePrefix))
        return QStringLiteral("Keine Vorbestellungen am ") + filterLabel(timeFilter);
    return QStringLiteral("Keine Vorbestellungen vorhanden");
}

} // namespace PreOrderFilter
