/*
 * Passes calls from booking jobs on to the checkout screen. Each method asks ifShown anew and
 * keeps no pointer, because the screen can go away between two calls of the same job.
 */
#include "features/checkout/checkout_progress.h"

void CheckoutProgressLink::setProcessing(bool on, const QString &status) const {
    if (CheckoutProgress *progress = ifShown())
        progress->setProcessing(on, status);
}

void CheckoutProgressLink::setCheckoutSuccess() const {
    if (CheckoutProgress *progress = ifShown())
        progress->setCheckoutSuccess();
}

void CheckoutProgressLink::redirectAfterCheckout(bool toOrderScreen) const {
    if (CheckoutProgress *progress = ifShown())
        progress->redirectAfterCheckout(toOrderScreen);
}

void CheckoutProgressLink::navigate(const QString &location) const {
    if (CheckoutProgress *progress = ifShown())
        progress->navigate(location);
}

// The id is taken by value so that it lives in the coroutine's frame. Without a shown screen the
// task completes without waiting.
QCoro::Task<> CheckoutProgressLink::leaveAtOnce(QString branchId) const {
    if (CheckoutProgress *progress = ifShown())
        co_await progress->leaveAtOnce(std::move(branchId));
}

void CheckoutProgressLink::replaceCart(std::optional<Cart> cart) const {
    if (CheckoutProgress *progress = ifShown())
        progress->replaceCart(std::move(cart));
}
