#include "features/table_map/seat_occupancy.h"

#include "core/utils/ids.h"

#include <QHash>

namespace {
// The id without one leading "/seat/", without copying.
QStringView rawSeatId(QStringView id) {
    return id.startsWith(Ids::seatPrefix) ? id.mid(Ids::seatPrefix.size()) : id;
}
} // namespace

namespace SeatOccupancy {

const Cart *activeCartForSeat(const QString &seatId, const MapData &data) {
    const QStringView raw = rawSeatId(seatId);
    for (const Cart &cart : data.carts) {
        if (cart.seatId.isEmpty())
            continue;
        // Equal to the given id, to the raw id or to "/seat/" + raw id, or equal to the raw id
        // once its own prefix is gone: all of these reduce to the two tests below.
        const bool ofSeat = cart.seatId == raw || rawSeatId(cart.seatId) == raw;
        if (!ofSeat)
            continue;
        const bool open = cart.status == QLatin1String("active") || cart.status == QLatin1String("checkout");
        if (open && !cart.items.isEmpty())
            return &cart;
    }
    return nullptr;
}

bool isSeatOccupied(const QString &seatId, const MapData &data) { return activeCartForSeat(seatId, data) != nullptr; }

} // namespace SeatOccupancy

bool hasFloorPlan(const MapData &data, const std::optional<QString> &selectedRoomGroupId) {
    QHash<QString, std::optional<QString>> groupOfSection;
    for (const Section &section : data.sections)
        groupOfSection.insert(section.id, section.roomGroup);
    for (const Seat &seat : data.seats) {
        if (!seat.active || !seat.x || !seat.y)
            continue;
        if (!selectedRoomGroupId || groupOfSection.value(seat.section) == selectedRoomGroupId)
            return true;
    }
    return false;
}
