#pragma once

#include "core/models/cart.h"
#include "features/checkout/checkout_booking_data.h"
#include "shared/widgets/screen_link.h"

#include <QCoroTask>
#include <QString>
#include <optional>

// The checkout screen as its booking and its output see it: what a tap books now, read while a
// path starts, and where the booking's progress shows. Their jobs reach it only through a
// CheckoutProgressLink.
class CheckoutProgress {
public:
    virtual ~CheckoutProgress() = default;

    // Copies of what the output button `mode` books now.
    virtual CheckoutBookingData bookingData(const QString &mode) const = 0;
    // Copies of what the output after a booking needs (the seat, its cart, the receipt's payment).
    virtual CheckoutOutputValues outputValues() const = 0;
    virtual double amountDue() const = 0;

    // The processing view with its status line; off brings the buttons back.
    virtual void setProcessing(bool on, const QString &status = {}) = 0;
    virtual void setCheckoutSuccess() = 0;
    // After the success view's wait: the seat's order screen, or the way out after an order.
    virtual void redirectAfterCheckout(bool toOrderScreen) = 0;
    virtual void navigate(const QString &location) = 0;
    // The way out after an order, without the success view's wait.
    virtual QCoro::Task<> leaveAtOnce(QString branchId) = 0;
    // The seat's lines as a reload after an unknown outcome found them.
    virtual void replaceCart(std::optional<Cart> cart) = 0;
};

// A booking job's hold on the screen: every call is dropped once the screen is gone or no longer
// shown, so a job that outlives the screen goes on without touching it.
class CheckoutProgressLink : public ScreenLink<CheckoutProgress> {
public:
    using ScreenLink::ScreenLink;

    void setProcessing(bool on, const QString &status = {}) const;
    void setCheckoutSuccess() const;
    void redirectAfterCheckout(bool toOrderScreen) const;
    void navigate(const QString &location) const;
    QCoro::Task<> leaveAtOnce(QString branchId) const;
    void replaceCart(std::optional<Cart> cart) const;
};
