// A booking whose outcome is unknown. The backend may have booked it although no reply proved
// it, and it may book it long after the till stopped waiting (a request held in a queue, a
// stalled database). Before anything else is booked for the seat, its cart is read again and
// compared with the cart the booking was made from. Booked: the booking is finished as its reply
// would have finished it. Units still open: only a read made after the backend had one more
// limit's time to act settles it as not made; until then every output button reads again and
// books nothing. Read failed: the same. The open booking is kept beyond the screen, per seat.
#include "features/checkout/checkout_booking.h"

#include "core/app_services.h"
#include "core/error/error_info.h"
#include "core/network/app_error.h"
#include "core/network/request_outcome.h"
#include "core/services/cart_service.h"
#include "core/services/order_service.h"
#include "core/utils/clock.h"
#include "core/utils/exception_text.h"
#include "core/utils/ids.h"
#include "core/utils/job_runner.h"
#include "core/utils/log.h"
#include "core/utils/recheck_timers.h"
#include "features/checkout/checkout_booking_check.h"
#include "features/checkout/checkout_check_message.h"
#include "features/checkout/checkout_payment_record.h"
#include "features/checkout/checkout_toast.h"

#include <algorithm>

namespace {

const QString checkoutBookingRecoveryComponent = QStringLiteral("CheckoutScreen");

void checkoutBookingRecoveryLog(const QString &message) { Log::line(checkoutBookingRecoveryComponent, message); }

} // namespace

CheckoutBooking::UncertainBooking CheckoutBooking::uncertainBookingOf(AppServices &app, const CheckoutBookingData &data,
                                                                      const Cart &before, const QString &prefix,
                                                                      CheckoutBookingCheck::FailureWords why,
                                                                      QDateTime sentAt) {
    UncertainBooking booking;
    booking.prefix = prefix;
    booking.why = std::move(why);
    booking.data = data;
    booking.before = before;
    if (data.request.isSplit())
        booking.paidUnits = data.request.splitItems;
    booking.sentAt = sentAt;
    // The caller gave up after one limit; a backend that still holds the request gets as long
    // again, and the margin of every re-read. Only a read after that may call the booking not made.
    booking.settleNotBefore = RecheckTimers::recheckAt(sentAt, app.orderService().checkoutLimit());
    return booking;
}

bool CheckoutBooking::saysCartGone(AppServices &app, const CheckoutBookingData &data, const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const CheckoutRefusedError &refused) {
        // No open cart; or, right after a booking of this seat was found not made, the units no
        // longer open: that booking may have landed since.
        return refused.status() == 404 ||
               (refused.status() == 409 && CheckoutPendingBookings::of(app).settledNotMade(data.branch, data.seat));
    } catch (...) {
        return false;
    }
}

CheckoutBooking::UncertainBooking CheckoutBooking::cartGoneBookingOf(AppServices &app, const CheckoutBookingData &data,
                                                                     const Cart &before, const QString &prefix,
                                                                     CheckoutBookingCheck::FailureWords why,
                                                                     QDateTime sentAt) {
    UncertainBooking booking = uncertainBookingOf(app, data, before, prefix, std::move(why), sentAt);
    // The earlier request of this seat, settled as not made, may have been booked after all: its
    // cart and its time find its invoice.
    if (const auto earlier = CheckoutPendingBookings::of(app).settledNotMade(data.branch, data.seat)) {
        booking.before = earlier->before;
        booking.paidUnits = earlier->paidUnits;
        booking.sentAt = earlier->sentAt;
    }
    return booking;
}

QCoro::Task<Cart> CheckoutBooking::cartBeforeBooking(AppServices &app, CheckoutBookingData data) {
    if (!data.request.isSplit() && data.cartBefore)
        co_return Cart(*data.cartBefore);
    std::optional<Cart> cart;
    try {
        QCoro::Task<std::optional<Cart>> reading = app.cartService().getCart(Ids::withSeatPrefix(data.seat));
        cart = co_await std::move(reading);
    } catch (...) {
        checkoutBookingRecoveryLog(QStringLiteral("Cart before the booking not loaded: ") +
                                   exceptionText(std::current_exception()));
    }
    if (!cart)
        throw CheckoutBookingCheck::CheckoutStepFailed(
            QStringLiteral("Der Warenkorb des Tisches konnte nicht geladen werden. Es wurde nichts gebucht; bitte "
                           "erneut versuchen."));
    co_return Cart(*cart);
}

void CheckoutBooking::adoptOpenBooking(const QString &branch, const QString &seat) {
    CheckoutPendingBookings &pending = CheckoutPendingBookings::of(app());
    // A card charge the record keeps (a till started again, or another screen of the seat):
    // every output button books it again, never a new sale.
    if (!_heldCardCharge && !pending.onItsWay(branch, seat)) {
        if (const std::optional<CheckoutCardCharge> charge = pending.heldCharge(branch, seat)) {
            checkoutBookingRecoveryLog(QStringLiteral("Seat %1 has a card charge not booked yet: held").arg(seat));
            holdCardCharge(*charge);
        }
    }
    if (_uncertainBooking)
        return;
    if (const auto open = pending.open(branch, seat)) {
        checkoutBookingRecoveryLog(QStringLiteral("Seat %1 has a booking whose outcome is open: checked first").arg(seat));
        _uncertainBooking = *open;
        recheckUncertainBooking();
    }
}

bool CheckoutBooking::uncertainBookingEnded() const {
    if (!_uncertainBooking)
        return false;
    const std::optional<UnsettledRequest> entry = app().unsettledRequests().find(
        CheckoutPaymentRecord::keyOf(_uncertainBooking->data.branch, _uncertainBooking->data.seat));
    return !entry || !entry->holds();
}

void CheckoutBooking::recheckUncertainBooking() {
    _progress.setProcessing(true, CheckoutBookingCheck::checkingStatus);
    AppServices &app = this->app();
    const UncertainBooking booking = *_uncertainBooking;
    app.jobs().run(checkoutBookingRecoveryComponent,
                   [&app, booking, screen = _screen, self = QPointer<CheckoutBooking>(this)]() {
                       return checkUncertainBooking(app, booking, screen, self);
                   });
}

QCoro::Task<> CheckoutBooking::checkUncertainBooking(AppServices &app, UncertainBooking booking,
                                                     CheckoutProgressLink screen, QPointer<CheckoutBooking> self) {
    QCoro::Task<UnsettledRequests::Reread> checking =
        settleUncertainBooking(app, std::move(booking), std::move(screen), std::move(self), CheckRun::byRoad);
    co_await std::move(checking);
}

UnsettledRequests::Recheck CheckoutBooking::recheckOf(AppServices &app, const UncertainBooking &booking,
                                                      const CheckoutProgressLink &screen,
                                                      QPointer<CheckoutBooking> self) {
    return [&app, booking, screen, self]() {
        return settleUncertainBooking(app, booking, screen, self, CheckRun::byRecord);
    };
}

UnsettledRequests::Recheck CheckoutBooking::rereadOf(AppServices &app, const UnsettledRequest &entry) {
    return [&app, key = entry.key]() { return rereadRestarted(app, key); };
}

QCoro::Task<UnsettledRequests::Reread> CheckoutBooking::rereadRestarted(AppServices &app, QString key) {
    const std::optional<UnsettledRequest> entry = app.unsettledRequests().find(key);
    if (!entry || !entry->holds())
        co_return UnsettledRequests::Reread::settled;
    const std::optional<UncertainBooking> booking = CheckoutPendingBookings::of(app).bookingOf(*entry);
    if (!booking)
        co_return UnsettledRequests::Reread::readAgain; // ends at its bound, with its message
    QCoro::Task<UnsettledRequests::Reread> checking =
        settleUncertainBooking(app, *booking, CheckoutProgressLink(), QPointer<CheckoutBooking>(), CheckRun::byRecord);
    co_return co_await std::move(checking);
}

CheckoutBooking::FailedRequest CheckoutBooking::failedRequestOf(AppServices &app, const CheckoutBookingData &data,
                                                               const QString &prefix, const std::exception_ptr &failure,
                                                               bool sent, QDateTime sentAt) {
    FailedRequest failed;
    failed.sentAt = sentAt;
    failed.prefix = prefix;
    failed.unknown = sent && outcomeUnknown(failure);
    failed.cartGone = sent && !failed.unknown && saysCartGone(app, data, failure);
    if (failed.unknown || failed.cartGone)
        failed.why = CheckoutBookingCheck::failureWords(failure);
    else
        failed.failureText = CheckoutPayment::failureText(prefix, failure);
    return failed;
}

QCoro::Task<> CheckoutBooking::settleOrTell(AppServices &app, CheckoutBookingData data, Cart before,
                                           FailedRequest failed, CheckoutProgressLink screen,
                                           QPointer<CheckoutBooking> self) {
    if (failed.unknown || failed.cartGone) {
        // No open cart: most likely booked by an earlier request whose reply was lost.
        UncertainBooking booking =
            failed.unknown ? uncertainBookingOf(app, data, before, failed.prefix, failed.why, failed.sentAt)
                           : cartGoneBookingOf(app, data, before, failed.prefix, failed.why, failed.sentAt);
        booking.specialBooking = failed.specialBooking;
        // Open in the record, beyond the screen and the run, until settled.
        if (!CheckoutPendingBookings::of(app).keep(booking)) {
            checkoutBookingRecoveryLog(QStringLiteral("Booking of %1 ended unchecked meanwhile: nothing more is said")
                                           .arg(data.seat));
            if (screen.shown())
                screen.setProcessing(false);
            co_return;
        }
        co_await checkUncertainBooking(app, std::move(booking), screen, self);
        co_return;
    }
    // Refused, or not sent: nothing was booked.
    CheckoutPendingBookings::of(app).refused(data.branch, data.seat);
    if (screen.shown()) {
        QString text = failed.failureText;
        if (!failed.note.isEmpty())
            text += QLatin1Char('\n') + failed.note;
        CheckoutToast::toast(app.messages(), text, ErrorColors::red);
        screen.setProcessing(false);
    }
}

QCoro::Task<UnsettledRequests::Reread> CheckoutBooking::settleUncertainBooking(AppServices &app,
                                                                              UncertainBooking booking,
                                                                              CheckoutProgressLink screen,
                                                                              QPointer<CheckoutBooking> self,
                                                                              CheckRun run) {
    using CheckoutBookingCheck::Finding;
    using Reread = UnsettledRequests::Reread;
    const QString branch = booking.data.branch;
    const QString seat = booking.data.seat;
    const QString key = CheckoutPaymentRecord::keyOf(branch, seat);
    CheckoutPendingBookings &pending = CheckoutPendingBookings::of(app);
    // While the screen is shown its booking lives: the booking is the screen's child.
    auto shown = [&screen, &self] { return screen.shown() && self; };
    // Settled meanwhile (by another check, or ended at a change of server): its outcome was said.
    const auto endedMeanwhile = [&] {
        const std::optional<UnsettledRequest> entry = app.unsettledRequests().find(key);
        if (entry && entry->holds())
            return false;
        if (shown()) {
            self->_uncertainBooking.reset();
            screen.setProcessing(false);
        }
        return true;
    };
    if (endedMeanwhile())
        co_return Reread::settled;
    if (shown()) {
        self->_uncertainBooking = booking;
        screen.setProcessing(true, CheckoutBookingCheck::checkingStatus);
    }
    std::optional<Cart> after;
    bool reloaded = false;
    try {
        QCoro::Task<std::optional<Cart>> reading = app.cartService().getCart(Ids::withSeatPrefix(seat));
        after = co_await std::move(reading);
        reloaded = true;
    } catch (...) {
        checkoutBookingRecoveryLog(QStringLiteral("Cart not reloaded after an uncertain booking: ") +
                                   exceptionText(std::current_exception()));
    }
    if (endedMeanwhile())
        co_return Reread::settled;
    // Not settled yet: the record reads again at `at`, and until then one message says so.
    // Staff's taps meanwhile read again too and book nothing.
    const auto waitUntil = [&](const QDateTime &at, const QString &text) {
        if (run == CheckRun::byRoad)
            pending.rereadAt(booking, recheckOf(app, booking, screen, self), at);
        pending.waitingUntil(booking, at);
        CheckoutCheckMessage::tell(app.messages(), booking.data, text, ErrorColors::orange, QStringLiteral("schedule"));
        if (shown())
            screen.setProcessing(false);
    };
    if (!reloaded) {
        const QDateTime again = app.clock().now().addSecs(CheckoutPendingBookings::reloadRetryDelay.count());
        const QDateTime at = run == CheckRun::byRoad ? std::max(again, booking.settleNotBefore) : again;
        waitUntil(at, CheckoutBookingCheck::reloadFailedWaitText(booking.prefix, booking.why, at.toLocalTime().time(),
                                                                  booking.specialBooking));
        co_return Reread::readAgain;
    }

    const Finding finding = CheckoutBookingCheck::finding(booking.before, after, booking.paidUnits);
    const bool mayStillCome = app.clock().now() < booking.settleNotBefore;
    checkoutBookingRecoveryLog(
        finding == Finding::booked
            ? QStringLiteral("Uncertain booking of %1: the seat's cart shows it booked").arg(seat)
            : QStringLiteral("Uncertain booking of %1: the seat's cart shows it not booked%2")
                  .arg(seat, mayStillCome ? QStringLiteral(" yet") : QString()));
    if (finding == Finding::notBooked && mayStillCome) {
        // The backend may still hold the request.
        waitUntil(booking.settleNotBefore,
                  CheckoutBookingCheck::waitText(booking.prefix, booking.why,
                                                 booking.settleNotBefore.toLocalTime().time(), booking.specialBooking));
        co_return Reread::readAgain;
    }
    if (finding == Finding::notBooked) {
        // Written before it is said, with the time of this read: a restart now still asks first,
        // and says when it was found not booked.
        pending.settleAsNotMade(branch, seat);
        const std::optional<UnsettledRequest> asking = pending.askingFirst(branch, seat);
        const QDateTime readAt = asking ? asking->askingSince : app.clock().now();
        const bool chargeHeld = booking.data.cardCharge.has_value() || (self && self->cardChargeHeld());
        CheckoutCheckMessage::tell(app.messages(), booking.data,
                                   CheckoutBookingCheck::notBookedText(readAt, chargeHeld, booking.specialBooking),
                                   ErrorColors::orange, QStringLiteral("warning_amber"));
        if (shown()) {
            self->_uncertainBooking.reset();
            if (!booking.paidUnits)
                screen.replaceCart(after); // the lines as the backend has them now
            screen.setProcessing(false);
        }
        co_return Reread::settled;
    }
    // Found once, finished once: a second check running meanwhile leaves it to the first.
    if (!pending.claimFound(branch, seat))
        co_return Reread::settled;
    if (booking.restarted) {
        // Paid: the screen has nothing left to book and leaves; the message stays.
        if (shown()) {
            self->_uncertainBooking.reset();
            if (self->_heldCardCharge) {
                self->_heldCardCharge.reset(); // booked: no longer open
                emit self->changed();
            }
            screen.setProcessing(false);
            screen.redirectAfterCheckout(booking.data.split);
        }
        co_await finishRestartedBooking(app, std::move(booking));
    } else {
        co_await finishFoundBooking(app, std::move(booking), screen, self);
    }
    co_return Reread::settled;
}

bool CheckoutBooking::checkCartGone(AppServices &app, const QString &branch, const QString &seat) {
    CheckoutPendingBookings &pending = CheckoutPendingBookings::of(app);
    if (pending.open(branch, seat) || pending.onItsWay(branch, seat))
        return true; // its check runs, or reads again at its time
    const std::optional<UncertainBooking> earlier = pending.settledNotMade(branch, seat);
    if (!earlier)
        return false;
    checkoutBookingRecoveryLog(
        QStringLiteral("The cart of %1 is gone after its booking was found not made: checked again").arg(seat));
    const UncertainBooking booking = *earlier;
    if (!pending.keep(booking, true)) // unsettled from now on, before the job's first wait
        return false;
    app.jobs().run(checkoutBookingRecoveryComponent, [&app, booking]() {
        return checkUncertainBooking(app, booking, CheckoutProgressLink(), QPointer<CheckoutBooking>());
    });
    return true;
}
