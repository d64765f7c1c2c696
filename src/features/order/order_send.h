#pragma once

#include "core/models/pos_settings.h"
#include "features/order/local_cart_item.h"
#include "features/order/order_screen_view.h"
#include "shared/widgets/screen_link.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class AppServices;
class AsyncEvent;
class CartSaveQueue;

// The order screen's paths to kitchen and bar, a component of the screen: sending ("Absenden" and the
// back decision), the slips of the way back and of the pay step, the STORNO slips of removed
// printed units, and the printed marks those slips earn. It owns whether a send runs and the
// printed units taken off lines that still wait for their STORNO slip.
class OrderSend : public QObject {
    Q_OBJECT
public:
    // `screen` and `view` are the same order screen, which is also the parent.
    OrderSend(ScreenState &screen, OrderScreenView &view);

    bool isSending() const { return _isSending; }

    const QList<PendingCancellation> &pendingCancellations() const { return _pendingCancellations; }
    // Where a removal of printed units records them.
    QList<PendingCancellation> &pendingCancellations() { return _pendingCancellations; }

    // The send: the "checkout" save, then the slips of the unprinted units (or, with the
    // monitor, none) and their marks, then the way out after an order; with nothing to send, the
    // way back. Nothing while a send runs.
    QCoro::Task<> send(AppServices &app);

    // The way back's slips of the unprinted units, printed beside the final save; their units are
    // marked printed once both have ended, even after the screen has gone. `saved` is set by the
    // way back when its save has ended, `saveWorked` tells how. False when the screen went.
    QCoro::Task<bool> printWhileLeaving(AppServices &app, std::shared_ptr<AsyncEvent> saved,
                                        std::shared_ptr<bool> saveWorked);

    // The pay step's slips of the unprinted units before the checkout, with their marks, on the
    // POS settings and staff member read afresh; none while the monitor shows orders. A slip that
    // did not print is told (in kiosk mode as a message that prints it again).
    QCoro::Task<> printBeforeCheckout(AppServices &app);

    // The full cancellation: the seat cleared on the backend first, then the STORNO slips of the
    // printed units and the way to the map.
    QCoro::Task<> cancelAll(AppServices &app);

    // Hands the pending cancellations to the STORNO slips (beside whatever the screen does next);
    // the entries leave the list once their print has ended, and the event is set then.
    std::shared_ptr<AsyncEvent> printPendingCancellations(AppServices &app);

signals:
    void changed();

private:
    // The units of `printed` count as printed: shown at once, then saved with the screen's lines
    // (status "checkout"), also when the screen goes meanwhile. Without a cart the marks are only
    // shown: the next save carries them. A failed save is only logged; the lines keep the marks.
    QCoro::Task<> markPrinted(std::optional<QString> cartId, QList<LocalCartItem> printed);
    void dropPendingCancellations(const QList<PendingCancellation> &printed);
    void setSending(bool on);

    ScreenLink<OrderScreenView> _screen;
    bool _isSending = false;
    QList<PendingCancellation> _pendingCancellations;
};
