#pragma once

#include "core/auth/auth_state.h"
#include "core/auth/staff_identity.h"
#include "core/models/seat.h"
#include "core/utils/async_value.h"
#include "core/utils/json.h"
#include "features/order/local_cart_item.h"

#include <QList>
#include <QString>
#include <optional>

struct CatalogueData;

// The pay button's decisions as pure functions: the checkout route's segments, the kind of a
// special booking and the body that books it.
namespace PayRoadRules {

// "/checkout/<branch>/<user>/<section>/<seat>" without the branch: the signed-in user's key
// ("unknown" without one), the seat's section key ("unknown" without a seat record) and the seat
// key; a kiosk order (or an empty key) goes as "kiosk".
// The signed-in user's id for the checkout route: none while nobody is signed in or the sign-in
// state is still loading; a failed sign-in state raises.
std::optional<QString> signedInUserId(const AsyncValue<AuthState> &auth);

struct CheckoutSegments {
    QString user;
    QString section;
    QString seat;
};
CheckoutSegments checkoutSegments(const std::optional<QString> &userId, bool isKioskMode,
                                  const std::optional<Seat> &seat, const QString &seatId);

// Special-booking seats are "special-<kind>-<branch key>" (also with "/seat/" in front). Only the
// part after "special-" counts, and only the six kinds the backend books; any other id gives none.
std::optional<QString> specialBookingType(const QString &seatId);

// Goods that leave the stock without a sale are booked at this rate when the catalogue does not
// know the product.
inline constexpr double specialBookingDefaultTax = 20.0;

// POST "/api/pos/special-order": type, items (product, name, quantity, unit price, the
// catalogue's tax), branch, staff and an empty note, in this order.
Json specialBookingBody(const std::optional<QString> &type, const QList<LocalCartItem> &lines,
                        const QString &branchId, const StaffIdentity &staff, const CatalogueData *catalogue);

} // namespace PayRoadRules
