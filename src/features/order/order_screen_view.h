#pragma once

#include "core/models/seat.h"
#include "features/order/local_cart_item.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class CartSaveQueue;

// The order screen as its send, its pay step and its moves see it: the seat, its lines and their
// saves, and the ways the screen goes on after them. The parts reach it through a ScreenLink.
class OrderScreenView {
public:
    virtual ~OrderScreenView() = default;

    virtual QString branchId() const = 0;
    virtual QString seatId() const = 0;
    // The seat as the backend knows it.
    virtual QString prefixedSeatId() const = 0;
    virtual bool isKioskMode() const = 0;
    virtual const std::optional<Seat> &seat() const = 0;
    // The seat's name as staff read it.
    virtual QString seatName() const = 0;
    // A payment or a move of the seat is being checked: the screen takes no change meanwhile.
    virtual bool seatOnHold() const = 0;
    virtual std::optional<QString> currentCartId() const = 0;
    virtual std::optional<QString> lastKnownUpdatedAt() const = 0;
    virtual const QList<LocalCartItem> &cartItems() const = 0;
    // The lines after a change, shown at once (the caller saves them).
    virtual void setCartItems(QList<LocalCartItem> lines) = 0;
    // The seat's saves: a part's write that outlives the screen still goes through them.
    virtual std::shared_ptr<CartSaveQueue> saves() const = 0;
    // Saves the lines as they are now, with `status` when given; raises the save's failure.
    virtual QCoro::Task<> saveLines(std::optional<QString> status) = 0;
    // The whole cart went to another seat: no line stays here.
    virtual void dropLines() = 0;
    // A move whose reply does not prove what happened may have happened: the seat's cart is read
    // again by seat id, and its id (or none) and lines replace the local ones before any save could
    // write the old lines back, into this seat's cart or into one that now belongs to another seat.
    virtual void reloadCartAfterLostReply() = 0;
    // A save was answered 404: the seat's cart was paid, cleared or moved meanwhile. Staff are
    // told, and the seat is read again (or its payment, if one is being checked, settles it).
    virtual void cartGone() = 0;
    // The way back: saves a changed cart, then to the table map.
    virtual QCoro::Task<> leaveToMap() = 0;
    // After an order: staff selection on devices that lock after each order, else the table map.
    virtual void goOnAfterOrder() = 0;
    virtual void openCheckout(const QString &location) = 0;
    virtual void leaveTo(const QString &location) = 0;
};
