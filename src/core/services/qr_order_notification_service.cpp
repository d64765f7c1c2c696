#include "core/services/qr_order_notification_service.h"

#include "core/platform/haptics.h"
#include "core/services/document_printing.h"
#include "core/services/printing/receipt_item_of.h"
#include "core/services/printing_context.h"
#include "core/utils/clock.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"

#include <QCoroTimer>
#include <QPointer>
#include <algorithm>

namespace {

const QString qrOrderNotificationServiceComponent = QStringLiteral("QrOrderNotification");
const QString seatPrefix = QStringLiteral("/seat/");

QString withoutFirstSeatPrefix(QString id) {
    const qsizetype at = id.indexOf(seatPrefix);
    if (at >= 0)
        id.remove(at, seatPrefix.size());
    return id;
}

Seat seatOfCart(const Cart &cart, const QList<Seat> &seats) {
    const QString bare = withoutFirstSeatPrefix(cart.seatId);
    for (const Seat &seat : seats) {
        if (seat.id == cart.seatId || seat.id == bare || seatPrefix + seat.id == cart.seatId)
            return seat;
    }
    Seat madeUp;
    madeUp.id = cart.seatId;
    madeUp.name = bare;
    madeUp.active = true;
    return madeUp;
}

} // namespace

QrOrderNotificationService::QrOrderNotificationService(PrintingContext &printing, std::function<Haptics &()> haptics)
    : _printing(printing), _haptics(std::move(haptics)) {}

QString QrOrderNotificationService::lineKey(const Cart &cart, const CartItem &item) {
    QStringList sideIds;
    if (item.sides) {
        for (const CartItemSide &side : *item.sides)
            sideIds.append(side.id);
    }
    return cart.id + QLatin1Char('_') + item.productId + QLatin1Char('_') + sideIds.join(QLatin1Char(','));
}

QList<NewQrOrderInfo> QrOrderNotificationService::checkForNewQrOrders(const QList<Cart> &carts,
                                                                      const QList<Seat> &seats) {
    _loadState();
    QList<NewQrOrderInfo> found;
    for (const Cart &cart : carts) {
        if (cart.status != QLatin1String("active") && cart.status != QLatin1String("checkout"))
            continue;
        QList<CartItem> newItems;
        QList<CartItem> itemsToPrint;
        for (const CartItem &item : cart.items) {
            if (!item.orderedViaQR.value_or(false))
                continue;
            const std::string key = lineKey(cart, item).toStdString();
            const auto known = _notified.find(key);
            const qint64 knownUnits = known == _notified.end() ? 0 : known->get<qint64>();
            if (item.quantity > knownUnits) {
                const int newUnits = int(item.quantity - knownUnits);
                newItems.append(item.copyWith(newUnits));
                // The memory is this device's alone: units another device has printed and counted
                // on the cart are announced here too, but not printed a second time.
                const int unprinted = item.quantity - item.printedQuantity.value_or(0);
                if (const int units = std::min(newUnits, unprinted); units > 0)
                    itemsToPrint.append(item.copyWith(units));
            }
            // A quantity that went down lowers the mark: units added later count as new again.
            if (known == _notified.end() || knownUnits != item.quantity) {
                _notified[key] = qint64(item.quantity);
                _unsaved = true;
            }
        }
        if (newItems.isEmpty())
            continue;
        const Seat seat = seatOfCart(cart, seats);
        found.append({cart.id, cart.seatId, seat.name, newItems, itemsToPrint});
    }
    _saveState();
    return found;
}

void QrOrderNotificationService::_loadState() {
    if (_loaded)
        return;
    const std::optional<QString> stored = _printing.preferences().getString(preferenceKey);
    if (stored && !stored->isEmpty()) {
        try {
            const Json decoded = JsonText::parse(stored->toUtf8());
            if (!decoded.is_object())
                throw std::runtime_error("not a JSON object");
            for (auto it = decoded.begin(); it != decoded.end(); ++it) {
                if (!it.value().is_number_integer())
                    throw std::runtime_error("the value of " + it.key() + " is not an integer");
            }
            _notified = decoded;
        } catch (...) {
            // Failing every check on it would silence QR orders for good; starting afresh
            // announces the open QR units once more instead, and the next save replaces it.
            Log::line(qrOrderNotificationServiceComponent, QStringLiteral("Stored notified quantities unreadable, starting afresh: ") +
                                     exceptionText(std::current_exception()));
            _notified = Json::object();
        }
    }
    _loaded = true;
}

void QrOrderNotificationService::_saveState() {
    // Written only when a mark changed (or the last write failed): the map checks at every build
    // and poll, and writing the whole preferences file each time cost every one of them.
    if (!_loaded || !_unsaved)
        return;
    // A failed write must not swallow the QR orders just found: they are announced, and only a
    // restart before the next good write would announce them a second time.
    if (_printing.preferences().setString(preferenceKey, QString::fromUtf8(JsonText::dump(_notified))))
        _unsaved = false;
    else
        Log::line(qrOrderNotificationServiceComponent, QStringLiteral("Could not save notified quantities"));
}

QCoro::Task<> QrOrderNotificationService::playNotificationSound() {
    // Copies: the service may go during the pause, and the run may end (the context goes with
    // the haptics).
    const QPointer<PrintingContext> printing(&_printing);
    const std::function<Haptics &()> haptics = _haptics;
    try {
        if (!printing)
            co_return;
        haptics().heavyImpact();
        co_await QCoro::sleepFor(impulsePause);
        if (!printing)
            co_return;
        haptics().heavyImpact();
    } catch (...) {
        Log::line(qrOrderNotificationServiceComponent, QStringLiteral("Could not play haptic: ") + exceptionText(std::current_exception()));
    }
}

KitchenSlip QrOrderNotificationService::slipOf(const NewQrOrderInfo &info) const {
    KitchenSlip slip;
    for (const CartItem &item : info.itemsToPrint)
        slip.items.append(receiptItemOf(item, item.quantity, ReceiptLineTotal::productOnly));
    slip.staffName = QStringLiteral("QR-Code Gast");
    slip.tableName = info.tableName;
    slip.time = _printing.clock().now();
    slip.title = QStringLiteral("📱 QR-BESTELLUNG");
    return slip;
}

QCoro::Task<bool> QrOrderNotificationService::printQrOrder(NewQrOrderInfo info, const PrinterService &printer) {
    try {
        KitchenSlip slip = slipOf(info);
        SlipTarget target = SlipTarget::givenPrinter(SlipPrinterRule::SlipRoad::qrOrder, printer);
        const PrintOutput job(_printing);
        const SlipOutcome outcome = co_await printKitchenSlip(job, std::move(slip), std::move(target));
        const bool printed = outcome == SlipOutcome::printed;
        Log::line(qrOrderNotificationServiceComponent,
                  (printed ? QStringLiteral("Printed order for ") : QStringLiteral("❌ Order not printed for ")) +
                      info.tableName);
        co_return printed;
    } catch (...) {
        Log::line(qrOrderNotificationServiceComponent, QStringLiteral("Print error: ") + exceptionText(std::current_exception()));
    }
    co_return false;
}
