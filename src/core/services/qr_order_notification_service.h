#pragma once

#include "core/models/cart.h"
#include "core/models/seat.h"
#include "core/services/new_qr_order_info.h"
#include "core/services/printing/kitchen_slip.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>

class Haptics;
class PrinterService;
class PrintingContext;

// Tells, on each reload of a branch's map data, which units guests have ordered through the QR
// code at their table since the last look; signals them on the device and prints them for the
// kitchen. What was announced is remembered per cart line, across restarts, under
// "qr_notified_quantities", so a restart does not announce old QR orders again.
class QrOrderNotificationService {
public:
    static inline const QString preferenceKey = QStringLiteral("qr_notified_quantities");
    static constexpr std::chrono::milliseconds impulsePause{100};

    // `haptics` is asked for at each signal: the device's haptics may be replaced meanwhile.
    QrOrderNotificationService(PrintingContext &printing, std::function<Haptics &()> haptics);

    // The carts with new QR units, in the order of `carts`; only carts that are "active" or
    // "checkout" count. Reads the stored state on the first call and writes it back on every call.
    // Of the new units, only those the cart still shows unprinted are to be printed: a unit that
    // another device printed and counted is announced but not printed again. Two devices that
    // look within the same few seconds, before either has counted its slip, both print.
    QList<NewQrOrderInfo> checkForNewQrOrders(const QList<Cart> &carts, const QList<Seat> &seats);

    // Two heavy haptic impulses 100 ms apart; no sound. Never throws.
    QCoro::Task<> playNotificationSound();

    // `itemsToPrint` as a kitchen slip for "QR-Code Gast". True only when the slip was sent.
    QCoro::Task<bool> printQrOrder(NewQrOrderInfo info, const PrinterService &printer);
    // That slip, dated now by the printing clock.
    KitchenSlip slipOf(const NewQrOrderInfo &info) const;

    // "<cart id>_<product id>_<side ids joined with ,>".
    static QString lineKey(const Cart &cart, const CartItem &item);

private:
    void _loadState();
    void _saveState();

    PrintingContext &_printing;
    std::function<Haptics &()> _haptics;
    Json _notified = Json::object(); // keeps the order the keys came in
    bool _loaded = false;
    bool _unsaved = false; // a mark changed since the last good write
};
