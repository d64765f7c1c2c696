/*
 * Sorts sections into kinds by markers in their ids and derives the tabs, the sections under a tab
 * and the fallback selections from that. A tab has to be settled before a section, since the
 * visible sections depend on it. The due count on the pre-order tab compares times as plain
 * milliseconds where it can and parses a full date only where it must.
 */
#include "features/table_map/map_tabs.h"

#include "features/table_map/backend_time.h"

#include <QSet>
#include <algorithm>

namespace {
const QString preOrderMarker = QStringLiteral("pre-orders-bookings");

// Tries the form with milliseconds first, then the one without. A text without a zone is read as
// local time.
std::optional<QDateTime> tabTimestamp(const QString &text) {
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

// Instants in milliseconds since the epoch, both bounds excluded.
struct DueWindow {
    qint64 from = 0;
    qint64 until = 0;
    bool holds(qint64 instant) const { return instant > from && instant < until; }
};

// The window as the local clock reads it, for times written without a zone: their clock readings
// compare with it as long as the local offset stays the same for some hours either side of the
// window, so that no clock reading near it can name another instant (zones change their offset
// months apart, so its two ends tell). None otherwise: such times are then read one by one.
std::optional<DueWindow> localClockWindow(const DueWindow &window) {
    // Three hours in milliseconds, added on both sides of the window before the offsets are
    // compared.
    constexpr qint64 margin = 3 * 60 * 60 * 1000;
    const qint64 offset = QDateTime::fromMSecsSinceEpoch(window.from - margin, Qt::LocalTime).offsetFromUtc();
    if (QDateTime::fromMSecsSinceEpoch(window.until + margin, Qt::LocalTime).offsetFromUtc() != offset)
        return std::nullopt;
    // Shifts the window instead of each time. At one hour ahead of UTC, a window of 11:45 to 13:00
    // UTC becomes 12:45 to 14:00 on the local clock, so a zoneless 13:30 lies within it.
    return DueWindow{window.from + offset * 1000, window.until + offset * 1000};
}

bool hasKind(const QList<Section> &sections, SectionKind kind) {
    return std::any_of(sections.cbegin(), sections.cend(),
                       [kind](const Section &section) { return sectionKind(section) == kind; });
}
} // namespace

// The markers may stand anywhere in the id. The order decides for an id that holds several:
// special bookings win over customers, and those over pre-orders.
SectionKind sectionKind(const Section &section) {
    if (section.id.contains(QLatin1String("special-bookings")))
        return SectionKind::specialBookings;
    if (section.id.contains(QLatin1String("customers-bookings")))
        return SectionKind::customers;
    if (section.id.contains(preOrderMarker))
        return SectionKind::preOrders;
    return SectionKind::regular;
}

bool isRegularSection(const Section &section) { return sectionKind(section) == SectionKind::regular; }

bool isGroupedSection(const Section &section) {
    // An empty group id names no group a tab could stand for.
    return isRegularSection(section) && section.roomGroup && !section.roomGroup->isEmpty();
}

int duePreOrderCount(const QList<Seat> &seats, const QDateTime &now) {
    if (!now.isValid())
        return 0;
    const qint64 at = now.toMSecsSinceEpoch();
    // At 12:00 this spans 11:45 to 13:00; a pre-order at exactly either end does not count.
    const DueWindow window{at - 15 * 60 * 1000, at + 60 * 60 * 1000};
    // The outer optional tells whether the window was worked out yet, the inner one whether a
    // usable window exists. A failed attempt is thus remembered and not repeated for each seat.
    std::optional<std::optional<DueWindow>> onLocalClock; // worked out at the first local time
    int count = 0;
    for (const Seat &seat : seats) {
        // The two fields first: most seats have no pre-order, and looking for the marker is the dearer test.
        if (!seat.preOrderId || !seat.preOrderScheduledFor || !seat.section.contains(preOrderMarker))
            continue;
        const QString &text = *seat.preOrderScheduledFor;
        const std::optional<BackendTime> read = readBackendTime(text);
        if (read && !read->local) {
            // The bool adds 1 or 0. A time with a zone is already an instant and needs no shift.
            count += window.holds(read->msecs);
            continue;
        }
        if (read) {
            if (!onLocalClock)
                onLocalClock = localClockWindow(window);
            if (*onLocalClock) {
                count += (*onLocalClock)->holds(read->msecs);
                continue;
            }
        }
        // Reached by texts the quick reader refuses, and by local times when the offset changes
        // near the window. An unreadable text adds 0.
        const std::optional<QDateTime> scheduled = tabTimestamp(text);
        count += scheduled && window.holds(scheduled->toMSecsSinceEpoch());
    }
    return count;
}

QList<MapTab> mapTabs(const MapData &data, const QDateTime &now) {
    QList<MapTab> tabs;
    QSet<QString> groups;
    for (const Section &section : data.sections) {
        // The first section of a group fixes both the tab's position and its name; later ones are
        // passed over.
        if (!isGroupedSection(section) || groups.contains(*section.roomGroup))
            continue;
        groups.insert(*section.roomGroup);
        tabs.append(MapTab{*section.roomGroup, section.roomGroupName.value_or(*section.roomGroup)});
    }
    if (hasKind(data.sections, SectionKind::preOrders)) {
        const int due = duePreOrderCount(data.seats, now);
        QString name = QStringLiteral("Vorbestellungen");
        if (due > 0)
            name += QStringLiteral(" (%1)").arg(due);
        // The count goes into the name only. The id stays the same, so a selected tab survives a
        // changing count.
        tabs.append(MapTab{MapTabIds::preOrders, name});
    }
    if (hasKind(data.sections, SectionKind::customers))
        tabs.append(MapTab{MapTabIds::customers, QStringLiteral("Kunden")});
    if (hasKind(data.sections, SectionKind::specialBookings))
        tabs.append(MapTab{MapTabIds::specialBookings, QStringLiteral("Sonderbuchungen")});
    return tabs;
}

QList<Section> visibleSections(const MapData &data, const std::optional<QString> &selectedTabId) {
    QList<Section> visible;
    // No selection becomes an empty text, which matches none of the virtual tab ids.
    const QString tab = selectedTabId.value_or(QString());
    std::optional<SectionKind> virtualKind;
    if (tab == MapTabIds::preOrders)
        virtualKind = SectionKind::preOrders;
    else if (tab == MapTabIds::customers)
        virtualKind = SectionKind::customers;
    else if (tab == MapTabIds::specialBookings)
        virtualKind = SectionKind::specialBookings;
    // Virtual tabs return early and leave out the ungrouped regular sections that the other tabs
    // show.
    if (virtualKind) {
        for (const Section &section : data.sections) {
            if (sectionKind(section) == *virtualKind)
                visible.append(section);
        }
        return visible;
    }
    for (const Section &section : data.sections) {
        if (isRegularSection(section) && !isGroupedSection(section))
            visible.append(section);
    }
    // A second pass, so the group's sections follow the ungrouped ones whatever their order in the
    // data. An id that matches no group adds nothing.
    if (selectedTabId) {
        for (const Section &section : data.sections) {
            if (isGroupedSection(section) && *section.roomGroup == *selectedTabId)
                visible.append(section);
        }
    }
    return visible;
}

// None also comes back for an empty tab list, so callers cannot read it as proof that the
// selection exists.
std::optional<QString> tabFallback(const QList<MapTab> &tabs, const std::optional<QString> &selectedTabId) {
    if (tabs.isEmpty())
        return std::nullopt;
    if (selectedTabId && std::any_of(tabs.cbegin(), tabs.cend(), [&](const MapTab &tab) { return tab.id == *selectedTabId; }))
        return std::nullopt;
    return tabs.first().id;
}

std::optional<QString> sectionFallback(const QList<Section> &visible, const std::optional<QString> &selectedSectionId) {
    if (visible.isEmpty())
        return std::nullopt;
    if (selectedSectionId &&
        std::any_of(visible.cbegin(), visible.cend(), [&](const Section &section) { return section.id == *selectedSectionId; }))
        return std::nullopt;
    // In a virtual tab no visible section is regular, so the loop finds nothing and the first
    // section is taken.
    for (const Section &section : visible) {
        if (isRegularSection(section))
            return section.id;
    }
    return visible.first().id;
}
