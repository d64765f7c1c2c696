#pragma once

#include "core/models/cart_item.h"
#include "core/models/seat_presence.h"
#include "features/order/local_cart_item.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The pure rules of keeping one seat's cart in step between devices: the cart keys the sync
// compares, the hold after a save, and whom a presence reply announces.
namespace CartSyncRules {

// How long after a save the sync leaves the cart alone.
inline constexpr qint64 saveHoldSeconds = 3;

// "p1:1:|p2:2:s1,s9": lines ordered by product id, each "<product>:<quantity>:<side ids sorted>".
// Prices, notes, printed and accepted units and times do not enter it.
QString cartItemsKey(const QList<LocalCartItem> &lines);
QString remoteCartItemsKey(const QList<CartItem> &lines);

// The local lines with the printed units the backend's copy counts beyond them (a QR slip or a
// send of another device): each line is paired with the first unpaired backend line of the same
// product, quantity and side ids, and takes its printed count when that is higher, never above
// its quantity. Printed counts are never lowered here, so no unit prints twice. For carts whose
// keys are equal, which the sync leaves as they are otherwise.
QList<LocalCartItem> withRemotePrintedUnits(QList<LocalCartItem> lines, const QList<CartItem> &remote);

// Milliseconds since the last save when that was less than three whole seconds ago.
std::optional<qint64> heldAfterSave(const std::optional<QDateTime> &lastSaveTime, const QDateTime &now);

// The newcomer to name when the other clients grew from a non-empty list: the first one whose
// client id was not there before (the first of the list when all were). None otherwise.
std::optional<SeatPresenceClient> announcedNewcomer(const QList<SeatPresenceClient> &previous,
                                                    const QList<SeatPresenceClient> &current);

} // namespace CartSyncRules
