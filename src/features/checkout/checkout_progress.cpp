#include "features/checkout/checkout_progress.h"

#include "shared/widgets/screen_state.h"

CheckoutProgressLink::CheckoutProgressLink(ScreenState &screen, CheckoutProgress &progress)
    : _screen(&screen), _progress(&progress) {}

bool CheckoutProgressLink::shown() const { return _screen && _screen->isShown(); }

void CheckoutProgressLink::setProcessing(bool on, const QString &status) const {
    if (shown())
        _progress->setProcessing(on, status);
}

void CheckoutProgressLink::setCheckoutSuccess() const {
    if (shown())
        _progress->setCheckoutSuccess();
}

void CheckoutProgressLink::redirectAfterCheckout(bool toOrderScreen) const {
    if (shown())
        _progress->redirectAfterCheckout(toOrderScreen);
}

void CheckoutProgressLink::navigate(const QString &location) const {
    if (shown())
        _progress->navigate(location);
}

QCoro::Task<> CheckoutProgressLink::leaveAtOnce(QString branchId) const {
    if (!shown())
        co_return;
    co_await _progress->leaveAtOnce(std::move(branchId));
}

void CheckoutProgressLink::replaceCart(std::optional<Cart> cart) const {
    if (shown())
        _progress->replaceCart(std::move(cart));
}
