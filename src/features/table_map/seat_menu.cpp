/*
 * Builds the texts and the route behind a seat's menu. The amount starts from the seat's active
 * cart, is formatted once and then placed both alone and inside the pay text, so the two cannot
 * differ.
 */
#include "features/table_map/seat_menu.h"

#include "core/models/table_label.h"
#include "core/routing/route_paths.h"
#include "core/utils/ids.h"
#include "features/table_map/cart_amounts.h"
#include "features/table_map/seat_occupancy.h"

namespace SeatMenu {

Values values(const Seat &seat, const MapData &data) {
    // Null for a free seat; the total is then asked for with a null item list instead of reading
    // through the cart.
    const Cart *cart = SeatOccupancy::activeCartForSeat(seat.id, data);
    const QString amount = cartAmountText(cartItemsTotal(cart ? &cart->items : nullptr));
    return Values{tableLabel(seat.name), amount, QStringLiteral("Bezahlen (") + amount + QLatin1Char(')')};
}

QString checkoutLocation(const QString &branchId, const QString &seatId) {
    const QString seat = Ids::withoutSeatPrefix(seatId);
    return RoutePaths::checkout(branchId, QStringLiteral("user"), seat, seat);
}

QString deleteQuestion(const QString &seatName) {
    return QStringLiteral("Möchtest du den Warenkorb von ") + tableLabel(seatName) + QStringLiteral(" wirklich löschen?");
}

} // namespace SeatMenu
