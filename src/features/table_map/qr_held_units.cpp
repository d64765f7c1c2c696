/*
 * Supports the reprint of a failed QR slip in two steps around the printing. stillUnprinted
 * compares the order with the seat's current cart, remembers the units still due and puts them on
 * the slip; markPrinted then counts exactly those units on the cart. _due links the two, so
 * markPrinted does nothing without an earlier find.
 */
#include "features/table_map/qr_held_units.h"

#include "core/app_services.h"
#include "core/network/app_error.h"
#include "core/services/cart_service.h"
#include "core/services/printing/receipt_item_of.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"
#include "features/table_map/qr_order_notice.h"
#include "shared/cart/seat_cart_writes.h"

namespace {
const QString qrHeldUnitsComponent = QStringLiteral("TableMapScreen");
} // namespace

QrHeldUnits::QrHeldUnits(AppServices &app, NewQrOrderInfo order) : _app(&app), _order(std::move(order)) {}

QCoro::Task<KitchenSlip> QrHeldUnits::stillUnprinted(KitchenSlip slip) {
    // Emptied before anything can fail, so an error below leaves markPrinted no units from an
    // earlier attempt.
    _due.clear();
    if (!_app)
        throw AppError(QStringLiteral("Die App wird beendet"));
    const std::optional<Cart> cart = co_await _app->cartService().getCart(_order.seatId);
    // Another cart at the seat (the guests paid, new ones sat down) holds none of these units.
    if (cart && cart->id == _order.orderId)
        _due = QrOrderNotice::stillUnprinted(cart->items, _order.itemsToPrint);
    // Only the items are replaced. With nothing due the slip comes back without items.
    slip.items.clear();
    for (const CartItem &item : std::as_const(_due))
        slip.items.append(receiptItemOf(item, item.quantity, ReceiptLineTotal::productOnly));
    co_return slip;
}

QCoro::Task<> QrHeldUnits::markPrinted() {
    if (!_app || _due.isEmpty())
        co_return;
    // Taken out before the write is awaited, so a second call cannot count the same units again.
    const QList<CartItem> printedNow = std::exchange(_due, {});
    try {
        const SeatCartWrites::Raise raise = [printedNow](const QList<CartItem> &lines) {
            return QrOrderNotice::withPrintedUnits(lines, printedNow);
        };
        QCoro::Task<SeatCartWrites::Raised> writing = SeatCartWrites::of(*_app).raisePrinted(
            _order.seatId, _order.orderId, raise, SeatCartWrites::MarkStatus::asStored, qrHeldUnitsComponent);
        co_await std::move(writing);
    } catch (...) {
        // A failed write is logged and not passed on; the units are already out of _due, so
        // calling again does not repeat it.
        Log::line(qrHeldUnitsComponent,
                  QStringLiteral("Error marking QR items as printed: ") + exceptionText(std::current_exception()));
    }
}
