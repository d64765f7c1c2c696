#include "features/table_map/qr_held_units.h"

#include "core/app_services.h"
#include "core/network/app_error.h"
#include "core/services/printing/receipt_item_of.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"
#include "features/table_map/qr_order_notice.h"
#include "shared/cart/seat_cart_writes.h"

#include <memory>

namespace {
const QString qrHeldUnitsComponent = QStringLiteral("TableMapScreen");
} // namespace

QrHeldUnits::QrHeldUnits(AppServices &app, QString seatId, QString cartId, QList<CartItem> wanted)
    : _app(&app), _seatId(std::move(seatId)), _cartId(std::move(cartId)), _wanted(std::move(wanted)) {}

QCoro::Task<std::shared_ptr<void>> QrHeldUnits::enterTurn() {
    if (!_app)
        co_return std::shared_ptr<void>();
    QCoro::Task<std::shared_ptr<TurnGate::Pass>> entering = SeatCartWrites::of(*_app).enterPrintTurn(_seatId);
    std::shared_ptr<TurnGate::Pass> pass = co_await std::move(entering);
    co_return pass;
}

QCoro::Task<KitchenSlip> QrHeldUnits::claim(KitchenSlip slip) {
    _claimed.clear();
    if (!_app)
        throw AppError(QStringLiteral("Die App wird beendet"));
    QCoro::Task<QList<CartItem>> claiming = claimOnCart(*_app, _seatId, _cartId, _wanted);
    _claimed = co_await std::move(claiming);
    slip.items.clear();
    for (const CartItem &item : std::as_const(_claimed))
        slip.items.append(receiptItemOf(item, item.quantity, ReceiptLineTotal::productOnly));
    co_return slip;
}

QCoro::Task<bool> QrHeldUnits::release() {
    if (_claimed.isEmpty())
        co_return true;
    if (!_app)
        co_return false;
    const QList<CartItem> claimed = std::exchange(_claimed, {});
    QCoro::Task<bool> giving = giveBack(*_app, _seatId, _cartId, claimed);
    co_return co_await std::move(giving);
}

QCoro::Task<QList<CartItem>> QrHeldUnits::claimOnCart(AppServices &app, QString seatId, QString cartId,
                                                      QList<CartItem> wanted) {
    auto claimed = std::make_shared<QList<CartItem>>();
    const SeatCartWrites::Raise claim = [wanted, claimed](const QList<CartItem> &lines) {
        QrOrderNotice::Claim taken = QrOrderNotice::claimUnits(lines, wanted);
        *claimed = std::move(taken.claimed);
        return std::move(taken.lines);
    };
    QCoro::Task<SeatCartWrites::Raised> writing = SeatCartWrites::of(app).raisePrinted(
        seatId, cartId, claim, SeatCartWrites::MarkStatus::asStored, qrHeldUnitsComponent);
    const SeatCartWrites::Raised raised = co_await std::move(writing);
    co_return raised == SeatCartWrites::Raised::written ? *claimed : QList<CartItem>();
}

QCoro::Task<bool> QrHeldUnits::giveBack(AppServices &app, QString seatId, QString cartId, QList<CartItem> claimed) {
    const SeatCartWrites::Raise lower = [claimed](const QList<CartItem> &lines) {
        return QrOrderNotice::withUnitsUnprintedAgain(lines, claimed);
    };
    try {
        QCoro::Task<SeatCartWrites::Raised> writing = SeatCartWrites::of(app).raisePrinted(
            seatId, cartId, lower, SeatCartWrites::MarkStatus::asStored, qrHeldUnitsComponent);
        // Another cart at the seat: the claimed units left with the old one, nothing to give back.
        co_await std::move(writing);
        co_return true;
    } catch (...) {
        Log::line(qrHeldUnitsComponent, QStringLiteral("❌ Could not give back the claimed units of a QR slip: ") +
                                            exceptionText(std::current_exception()));
        co_return false;
    }
}
