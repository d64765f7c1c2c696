#pragma once

#include "features/order/order_screen_view.h"
#include "shared/widgets/screen_link.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

class AppServices;
class OrderSend;

// The order screen's pay step, a component of the screen: the pay button's path to the checkout (on a
// special-booking seat the booking itself) and the voucher seat's reset. It owns whether the pay
// step runs; the slips it needs are the send's.
class OrderPay : public QObject {
    Q_OBJECT
public:
    // `screen` and `view` are the same order screen, which is also the parent; `send` is its send
    // part.
    OrderPay(ScreenState &screen, OrderScreenView &view, OrderSend &send);

    bool isProcessingPayment() const { return _isProcessingPayment; }

    // On a special-booking seat the booking; otherwise the STORNO slips, the slips of unprinted
    // units (with their marks) unless the monitor shows them, the "checkout" save and the checkout
    // screen pushed above the order screen. A negative total stops before the save, except on a
    // deposit-return seat. Nothing while it runs or while the seat is on hold.
    QCoro::Task<> pay(AppServices &app);

    // "Zurücksetzen" of the voucher seat, asked first: the seat cleared on the backend and here.
    QCoro::Task<> resetVoucherSeat(AppServices &app);

signals:
    void changed();

private:
    // Books the special seat's cart as goods that left without a sale, clears the seat and goes
    // to the map; a refused booking keeps the lines. Reached only through the pay button, which is
    // offered only with lines.
    QCoro::Task<> submitSpecialBooking(AppServices &app);
    // The pay step has ended; told only while the screen shows.
    void finish();

    ScreenLink<OrderScreenView> _screen;
    QPointer<OrderSend> _send;
    bool _isProcessingPayment = false;
};
