/*
 * Answers whether a seat is taken and whether the selected tab has a plan. Occupancy is just the
 * presence of an active cart.
 */
#include "features/table_map/seat_occupancy.h"

#include <QHash>

namespace SeatOccupancy {

const Cart *activeCartForSeat(const QString &seatId, const MapData &data) { return data.seatCarts().activeCart(seatId); }

bool isSeatOccupied(const QString &seatId, const MapData &data) { return activeCartForSeat(seatId, data) != nullptr; }

} // namespace SeatOccupancy

bool hasFloorPlan(const MapData &data, const std::optional<QString> &selectedRoomGroupId) {
    QHash<QString, std::optional<QString>> groupOfSection;
    for (const Section &section : data.sections)
        groupOfSection.insert(section.id, section.roomGroup);
    for (const Seat &seat : data.seats) {
        if (!seat.active || !seat.x || !seat.y)
            continue;
        // A section that is unknown or has no group yields none here, which never equals a
        // selected group; such a seat counts only while no tab is selected.
        if (!selectedRoomGroupId || groupOfSection.value(seat.section) == selectedRoomGroupId)
            return true;
    }
    return false;
}
