#pragma once

#include "core/models/map_data.h"
#include "features/table_map/map_tabs.h"

#include <QDateTime>
#include <QList>
#include <optional>

// What the table map shows is chosen by these two; none means nothing chosen yet.
struct MapSelection {
    std::optional<QString> roomGroupId;
    std::optional<QString> sectionId;
};

// Everything one build of the table map derives from the map data, the selection and the time.
// Nothing of it is kept between builds.
struct MapView {
    QList<MapTab> tabs;
    QList<Section> visibleSections;
    // The selected section when visible, else the first visible one; none without a visible
    // section or while no section is selected.
    std::optional<Section> currentSection;
    QList<Seat> currentSeats; // active seats of the current section, in data order
    int occupiedCount = 0;
    bool floorPlan = false;
    // Choices to make after the frame where the selection names nothing (none: keep it).
    std::optional<QString> tabFallback;
    std::optional<QString> sectionFallback;
};

MapView deriveMapView(const MapData &data, const MapSelection &selection, const QDateTime &now);
