/*
 * Derives what the table map shows from the map data, the selection and the given time. Tabs,
 * visible sections and fallbacks come first; the current section's seats and occupied count build
 * on them.
 */
#include "features/table_map/map_view.h"

#include "features/table_map/seat_occupancy.h"

MapView deriveMapView(const MapData &data, const MapSelection &selection, const QDateTime &now) {
    MapView view;
    view.tabs = mapTabs(data, now);
    view.tabFallback = tabFallback(view.tabs, selection.roomGroupId);
    view.visibleSections = visibleSections(data, selection.roomGroupId);
    view.sectionFallback = sectionFallback(view.visibleSections, selection.sectionId);
    view.floorPlan = hasFloorPlan(data, selection.roomGroupId);
    // Past this return currentSection has a value, which the seat loop relies on when it
    // dereferences it.
    if (view.visibleSections.isEmpty() || !selection.sectionId)
        return view;

    // Stands in when the selected id is not among the visible sections.
    view.currentSection = view.visibleSections.first();
    for (const Section &section : view.visibleSections) {
        if (section.id == *selection.sectionId) {
            view.currentSection = section;
            break;
        }
    }
    for (const Seat &seat : data.seats) {
        if (seat.active && seat.section == view.currentSection->id) {
            view.currentSeats.append(seat);
            if (SeatOccupancy::isSeatOccupied(seat.id, data))
                ++view.occupiedCount;
        }
    }
    return view;
}
