#include "features/checkout/checkout_pending_bookings.h"

#include "core/app_services.h"
#include "core/providers/map_data_provider.h"
#include "core/services/unsettled_payments.h"
#include "core/utils/clock.h"
#include "core/utils/recheck_timers.h"
#include "features/checkout/checkout_booking.h"
#include "features/checkout/checkout_rules.h"

CheckoutPendingBookings::CheckoutPendingBookings(AppServices &app) : QObject(&app), _app(app) {
    // The order screen of a seat whose cart has gone asks here whether a booking explains it.
    app.unsettledPayments().setCartGoneCheck([&app](const QString &branch, const QString &seat) {
        return CheckoutBooking::checkCartGone(app, branch, seat);
    });
}

CheckoutPendingBookings &CheckoutPendingBookings::of(AppServices &app) {
    // A child of the services: it lives as long as the run's services and no screen owns it.
    if (auto *bookings = app.findChild<CheckoutPendingBookings *>(QString(), Qt::FindDirectChildrenOnly))
        return *bookings;
    return *new CheckoutPendingBookings(app);
}

void CheckoutPendingBookings::settled(const QString &branch, const QString &seat) {
    _app.unsettledPayments().markSettled(branch, seat);
    _app.mapDataProvider().invalidate(branch);
}

QString CheckoutPendingBookings::keyOf(const QString &branch, const QString &seat) {
    return CheckoutRules::cartKey(branch, seat);
}

std::optional<CheckoutUncertainBooking> CheckoutPendingBookings::open(const QString &branch,
                                                                      const QString &seat) const {
    const auto it = _open.constFind(keyOf(branch, seat));
    return it == _open.cend() ? std::nullopt : std::optional(*it);
}

std::optional<CheckoutUncertainBooking> CheckoutPendingBookings::settledNotMade(const QString &branch,
                                                                                const QString &seat) const {
    const auto it = _notMade.constFind(keyOf(branch, seat));
    return it == _notMade.cend() ? std::nullopt : std::optional(*it);
}

void CheckoutPendingBookings::keep(const CheckoutUncertainBooking &booking) {
    const QString key = keyOf(booking.data.branch, booking.data.seat);
    _open.insert(key, booking);
    _notMade.remove(key);
    _app.unsettledPayments().markUnsettled(booking.data.branch, booking.data.seat);
}

void CheckoutPendingBookings::settleAsNotMade(const QString &branch, const QString &seat) {
    const QString key = keyOf(branch, seat);
    const auto it = _open.constFind(key);
    if (it == _open.cend())
        return;
    _notMade.insert(key, *it);
    _open.remove(key);
    _app.rechecks().cancel(recheckKeyOf(branch, seat));
    settled(branch, seat);
}

void CheckoutPendingBookings::forget(const QString &branch, const QString &seat) {
    const QString key = keyOf(branch, seat);
    const bool wasOpen = _open.remove(key) > 0;
    _notMade.remove(key);
    _app.rechecks().cancel(recheckKeyOf(branch, seat));
    if (wasOpen)
        settled(branch, seat);
}

bool CheckoutPendingBookings::claimFound(const QString &branch, const QString &seat) {
    const bool wasOpen = _open.contains(keyOf(branch, seat));
    forget(branch, seat);
    return wasOpen;
}

void CheckoutPendingBookings::scheduleRecheck(AppServices &app, const CheckoutUncertainBooking &booking,
                                              const QDateTime &at, std::function<void()> recheck) {
    app.rechecks().schedule(recheckKeyOf(booking.data.branch, booking.data.seat), at, std::move(recheck));
}
