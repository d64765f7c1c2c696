#pragma once

#include "core/models/map_data.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// How the table map groups a branch's sections: into room-group tabs and the three virtual tabs
// of pre-orders, customers and special bookings. A section's kind is told by its id alone.
enum class SectionKind { specialBookings, customers, preOrders, regular };

SectionKind sectionKind(const Section &section);
bool isRegularSection(const Section &section);
// A regular section with a room group.
bool isGroupedSection(const Section &section);

namespace MapTabIds {
inline const QString preOrders = QStringLiteral("__pre-orders__");
inline const QString customers = QStringLiteral("__customers__");
inline const QString specialBookings = QStringLiteral("__special-bookings__");
} // namespace MapTabIds

struct MapTab {
    QString id;
    QString name;
    bool operator==(const MapTab &) const = default;
};

// The room groups in the order of their first section (named after that section's
// roomGroupName, or the group id), then "Vorbestellungen" with the count of pre-orders due
// around `now`, "Kunden" and "Sonderbuchungen", each only when such a section exists.
QList<MapTab> mapTabs(const MapData &data, const QDateTime &now);

// Pre-orders scheduled strictly after now − 15 min and strictly before now + 1 h, counted over
// every seat of a pre-order section (active or not); an unreadable time does not count. The
// backend's own form of a time is compared as an instant, without asking the system for its time
// zone at every seat.
int duePreOrderCount(const QList<Seat> &seats, const QDateTime &now);

// The sections a tab shows, in data order: a virtual tab its kind's sections; a room group (or no
// tab) the ungrouped regular sections followed by the group's own.
QList<Section> visibleSections(const MapData &data, const std::optional<QString> &selectedTabId);

// The tab to select when the selected one is none or gone; none when nothing needs to change.
std::optional<QString> tabFallback(const QList<MapTab> &tabs, const std::optional<QString> &selectedTabId);
// The section to select when the selected one is none or not visible: the first regular visible
// section, else the first visible one; none when nothing needs to change.
std::optional<QString> sectionFallback(const QList<Section> &visible, const std::optional<QString> &selectedSectionId);
