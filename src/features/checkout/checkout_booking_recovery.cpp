// A booking whose outcome is unknown. The backend may have booked it although no reply proved
// it: before anything else is booked, the seat's cart is reloaded, and what it shows decides.
// Booked: the road ends as booked. Not booked: the buttons come back (a held card charge is then
// booked by the next one). Reload failed: every output button reloads again and books nothing.
#include "features/checkout/checkout_booking.h"

#include "core/app_services.h"
#include "core/error/error_info.h"
#include "core/network/app_error.h"
#include "core/services/cart_service.h"
#include "core/utils/exception_text.h"
#include "core/utils/ids.h"
#include "core/utils/job_runner.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "features/checkout/checkout_booking_check.h"
#include "features/checkout/checkout_toast.h"

namespace {

const QString checkoutBookingRecoveryComponent = QStringLiteral("CheckoutScreen");
// Long texts about money: time to read them.
constexpr std::chrono::seconds checkoutBookingRecoveryToastTime{12};

void checkoutBookingRecoveryLog(const QString &message) { Log::line(checkoutBookingRecoveryComponent, message); }

} // namespace

CheckoutBooking::UncertainBooking CheckoutBooking::uncertainBookingOf(const CheckoutBookingData &data,
                                                                      const Cart &before, const QString &prefix,
                                                                      std::exception_ptr error) {
    UncertainBooking booking;
    booking.prefix = prefix;
    booking.error = std::move(error);
    booking.branch = data.branch;
    booking.seat = data.seat;
    booking.split = data.split;
    booking.before = before;
    if (data.request.isSplit())
        booking.paidUnits = data.request.splitItems;
    booking.voucherApplied = data.voucherDiscount > 0 && data.voucherCode;
    return booking;
}

QCoro::Task<Cart> CheckoutBooking::cartBeforeBooking(AppServices &app, CheckoutBookingData data) {
    if (!data.request.isSplit() && data.cartBefore)
        co_return Cart(*data.cartBefore);
    std::optional<Cart> cart;
    try {
        cart = co_await app.cartService().getCart(Ids::withSeatPrefix(data.seat));
    } catch (...) {
        checkoutBookingRecoveryLog(QStringLiteral("Cart before the booking not loaded: ") +
                                   exceptionText(std::current_exception()));
    }
    if (!cart)
        throw ServiceError(QStringLiteral("Der Warenkorb des Tisches konnte nicht geladen werden. Es wurde nichts "
                                          "gebucht; bitte erneut versuchen."));
    co_return Cart(*cart);
}

void CheckoutBooking::recheckUncertainBooking() {
    _progress.setProcessing(true, CheckoutBookingCheck::checkingStatus);
    AppServices &app = this->app();
    const UncertainBooking booking = *_uncertainBooking;
    app.jobs().run(checkoutBookingRecoveryComponent,
                   [&app, booking, screen = _screen, self = QPointer<CheckoutBooking>(this)]() {
                       return settleUncertainBooking(app, booking, screen, self);
                   });
}

QCoro::Task<> CheckoutBooking::settleUncertainBooking(AppServices &app, UncertainBooking booking,
                                                      CheckoutProgressLink screen, QPointer<CheckoutBooking> self) {
    using CheckoutBookingCheck::Finding;
    using CheckoutToast::toast;
    // While the screen is shown its booking lives: the booking is the screen's child.
    auto shown = [&screen, &self] { return screen.shown() && self; };
    if (shown()) {
        self->_uncertainBooking = booking;
        screen.setProcessing(true, CheckoutBookingCheck::checkingStatus);
    }
    std::optional<Cart> after;
    bool reloaded = false;
    try {
        after = co_await app.cartService().getCart(Ids::withSeatPrefix(booking.seat));
        reloaded = true;
    } catch (...) {
        checkoutBookingRecoveryLog(QStringLiteral("Cart not reloaded after an uncertain booking: ") +
                                   exceptionText(std::current_exception()));
    }
    const QString text = CheckoutBookingCheck::unknownOutcomeText(booking.prefix, booking.error);
    if (!reloaded) {
        if (shown()) {
            toast(app.messages(), text + QLatin1Char('\n') + CheckoutBookingCheck::reloadFailedText, ErrorColors::red,
                  checkoutBookingRecoveryToastTime);
            screen.setProcessing(false);
        }
        co_return;
    }

    const Finding finding = CheckoutBookingCheck::finding(booking.before, after, booking.paidUnits);
    checkoutBookingRecoveryLog(finding == Finding::booked
                                   ? QStringLiteral("Uncertain booking of %1: the seat's cart shows it booked").arg(booking.seat)
                                   : QStringLiteral("Uncertain booking of %1: the seat's cart shows it not booked").arg(booking.seat));
    if (finding == Finding::notBooked) {
        if (shown()) {
            self->_uncertainBooking.reset();
            if (!booking.paidUnits)
                screen.replaceCart(after); // the lines as the backend has them now
            toast(app.messages(),
                  text + QLatin1Char('\n') +
                      CheckoutBookingCheck::findingText(finding, booking.voucherApplied, self->cardChargeHeld()),
                  ErrorColors::orange, checkoutBookingRecoveryToastTime);
            screen.setProcessing(false);
        }
        co_return;
    }

    // Booked: the seat's local key goes as after every booking; the charge is no longer open.
    const QString cartKey = CheckoutRules::cartKey(booking.branch, booking.seat);
    if (app.preferences().contains(cartKey) && !app.preferences().remove(cartKey))
        checkoutBookingRecoveryLog(QStringLiteral("Could not remove ") + cartKey);
    if (!shown())
        co_return;
    self->_uncertainBooking.reset();
    self->_heldCardCharge.reset();
    toast(app.messages(),
          text + QLatin1Char('\n') + CheckoutBookingCheck::findingText(finding, booking.voucherApplied, false),
          ErrorColors::orange, checkoutBookingRecoveryToastTime);
    screen.setCheckoutSuccess();
    screen.redirectAfterCheckout(booking.split);
}
