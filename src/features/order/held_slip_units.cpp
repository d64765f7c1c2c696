#include "features/order/held_slip_units.h"

#include "core/app_services.h"
#include "core/network/app_error.h"
#include "core/services/cart_service.h"
#include "features/order/cart_save_queue.h"
#include "features/order/kitchen_send_rules.h"

namespace {
const QString heldSlipUnitsComponent = QStringLiteral("OrderScreen");
} // namespace

HeldSlipUnits::HeldSlipUnits(AppServices &app, QString prefixedSeatId, std::optional<QString> cartId,
                             QList<LocalCartItem> lines)
    : _app(&app), _prefixedSeatId(std::move(prefixedSeatId)), _cartId(std::move(cartId)), _lines(std::move(lines)) {}

QCoro::Task<KitchenSlip> HeldSlipUnits::stillUnprinted(KitchenSlip slip) {
    _due.clear();
    if (!_app)
        throw AppError(QStringLiteral("Die App wird beendet"));
    const std::optional<Cart> cart = co_await _app->cartService().getCart(_prefixedSeatId);
    // Another cart at the seat (the guests paid, new ones sat down) holds none of these units.
    if (cart && (!_cartId || cart->id == *_cartId)) {
        _cartId = cart->id;
        _due = KitchenSendRules::stillUnprinted(_lines, cart->items);
    }
    slip.items.clear();
    for (const LocalCartItem &line : std::as_const(_due))
        slip.items.append(KitchenSendRules::slipItem(line, line.quantity));
    co_return slip;
}

QCoro::Task<> HeldSlipUnits::markPrinted() {
    if (!_app || _due.isEmpty() || !_cartId)
        co_return;
    CartSaveQueue::markPrintedOnSeatCart(*_app, _prefixedSeatId, *_cartId, _due);
    _due.clear();
}
