#pragma once

#include "core/models/map_data.h"

#include <QString>
#include <optional>

// Whether a seat has an open cart. The seat may be asked for by its bare key or its "/seat/" id,
// and carts carry either form.
namespace SeatOccupancy {

// The first of the seat's carts that is "active" or "checkout" and has at least one line; a
// "completed" cart or one without lines is passed over. None when there is no such cart. One
// lookup in the map data's seat index (SeatCartIndex).
const Cart *activeCartForSeat(const QString &seatId, const MapData &data);
bool isSeatOccupied(const QString &seatId, const MapData &data);

} // namespace SeatOccupancy

// Whether the floor plan has anything to draw for the selected tab: an active seat with both
// coordinates in a section of that room group (any section when no tab is selected). A virtual
// tab never has one.
bool hasFloorPlan(const MapData &data, const std::optional<QString> &selectedRoomGroupId);
