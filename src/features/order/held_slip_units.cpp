/*
 * Lets the reprint of a failed slip count its units as printed on the seat's cart before it
 * prints, and take that back if it fails again. claim finds the cart, has SeatCartWrites write the
 * marks and refills the slip with the units it got; release undoes exactly what _claimed
 * remembers. The app is held by a guarded pointer, so it is tested before use and again after a
 * wait that is followed by more use.
 */
#include "features/order/held_slip_units.h"

#include "core/app_services.h"
#include "core/network/app_error.h"
#include "core/services/cart_service.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"
#include "features/order/kitchen_send_rules.h"
#include "shared/cart/seat_cart_writes.h"

#include <memory>

namespace {
const QString heldSlipUnitsComponent = QStringLiteral("OrderScreen");
} // namespace

HeldSlipUnits::HeldSlipUnits(AppServices &app, QString prefixedSeatId, std::optional<QString> cartId,
                             QList<LocalCartItem> lines)
    : _app(&app), _prefixedSeatId(std::move(prefixedSeatId)), _cartId(std::move(cartId)), _lines(std::move(lines)) {}

// The pass is handed out as a shared_ptr<void>, which still destroys it as the type it was made
// with. Without the app the result is a null pointer, not an exception.
QCoro::Task<std::shared_ptr<void>> HeldSlipUnits::enterTurn() {
    if (!_app)
        co_return std::shared_ptr<void>();
    QCoro::Task<std::shared_ptr<TurnGate::Pass>> entering = SeatCartWrites::of(*_app).enterPrintTurn(_prefixedSeatId);
    std::shared_ptr<TurnGate::Pass> pass = co_await std::move(entering);
    co_return pass;
}

QCoro::Task<KitchenSlip> HeldSlipUnits::claim(KitchenSlip slip) {
    // Forgotten first, so a claim that throws or writes nothing leaves release nothing to give
    // back.
    _claimed.clear();
    if (!_app)
        throw AppError(QStringLiteral("Die App wird beendet"));
    if (!_cartId) {
        // The way back's save failed before it made a cart: whichever cart the seat holds now.
        const std::optional<Cart> seatCart = co_await _app->cartService().getCart(_prefixedSeatId);
        // The app may have gone during the wait; the pointer is null then.
        if (!_app)
            throw AppError(QStringLiteral("Die App wird beendet"));
        // Kept in the member, so a later claim and release address this same cart. Without a cart
        // nothing is claimed and the slip comes back without items.
        if (seatCart)
            _cartId = seatCart->id;
    }
    if (_cartId) {
        // Shared between this coroutine and the function given to the write, which reports its
        // pick through it. The function assigns rather than appends, so a repeated run replaces
        // the earlier pick.
        auto claimed = std::make_shared<QList<LocalCartItem>>();
        const SeatCartWrites::Raise claim = [lines = _lines, claimed](const QList<CartItem> &cart) {
            *claimed = KitchenSendRules::stillUnprinted(lines, cart);
            return KitchenSendRules::withPrintedUnits(cart, *claimed);
        };
        // Another cart at the seat (the guests paid, new ones sat down) holds none of these units.
        QCoro::Task<SeatCartWrites::Raised> writing = SeatCartWrites::of(*_app).raisePrinted(
            _prefixedSeatId, *_cartId, claim, SeatCartWrites::MarkStatus::asStored, heldSlipUnitsComponent);
        const SeatCartWrites::Raised raised = co_await std::move(writing);
        // Only a write that went through makes a claim; after any other answer the slip below
        // stays empty.
        if (raised == SeatCartWrites::Raised::written)
            _claimed = *claimed;
    }
    slip.items.clear();
    for (const LocalCartItem &line : std::as_const(_claimed))
        slip.items.append(KitchenSendRules::slipItem(line, line.quantity));
    co_return slip;
}

QCoro::Task<bool> HeldSlipUnits::release() {
    if (_claimed.isEmpty())
        co_return true;
    if (!_app || !_cartId)
        co_return false;
    // Emptied before the write, so a second call cannot give the same units back twice.
    const QList<LocalCartItem> claimed = std::exchange(_claimed, {});
    const SeatCartWrites::Raise giveBack = [claimed](const QList<CartItem> &lines) {
        return KitchenSendRules::withUnitsUnprintedAgain(lines, claimed);
    };
    try {
        QCoro::Task<SeatCartWrites::Raised> writing = SeatCartWrites::of(*_app).raisePrinted(
            _prefixedSeatId, *_cartId, giveBack, SeatCartWrites::MarkStatus::asStored, heldSlipUnitsComponent);
        // Another cart at the seat: the claimed units left with the old one, nothing to give back.
        co_await std::move(writing);
        co_return true;
    } catch (...) {
        Log::line(heldSlipUnitsComponent, QStringLiteral("❌ Could not give back the claimed units of a slip: ") +
                                              exceptionText(std::current_exception()));
        co_return false;
    }
}
