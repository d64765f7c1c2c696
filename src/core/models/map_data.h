#pragma once

#include "core/models/branch.h"
#include "core/models/cart.h"
#include "core/models/floor_plan_line.h"
#include "core/models/seat_cart_index.h"
#include "core/models/seat.h"
#include "core/models/section.h"
#include "core/models/staff.h"
#include "core/utils/json.h"

#include <QList>

// Everything the table map and the kitchen monitor need of one branch, in one reply. A record
// that does not read fails the whole map data: nothing partial is kept.
struct MapData {
    Branch branch;
    QList<Section> sections;
    QList<Seat> seats;
    QList<Cart> carts; // the branch's open carts
    QList<Staff> staff;
    QList<FloorPlanLine> floorPlanLines;

    // The open carts by seat; every question about a seat's cart goes through it.
    const SeatCartIndex &seatCarts() const { return seatCartIndex.of(carts); }
    SeatCartIndexSlot seatCartIndex;

    static MapData fromJson(JsonValue json);
    // The map-data reply's text read whole: parsed, read into the records and, once the parse's
    // document is gone (so it never adds to the read's peak memory), the seat index made, so
    // that a read on the reader thread hands over a finished one.
    static MapData fromBody(const QByteArray &body);
    Json toJson() const;
    bool operator==(const MapData &) const = default;
};
