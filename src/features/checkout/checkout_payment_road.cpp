/*
 * Hooks the checkout's entries into the record of unsettled requests: one function registers how
 * an entry is read again, the other supplies the rules by which it is checked and timed. Both tell
 * a late-landing look from a payment by the entry's key alone.
 */
#include "features/checkout/checkout_payment_road.h"

#include "core/app_services.h"
#include "core/services/unsettled_requests.h"
#include "features/checkout/checkout_booking.h"
#include "features/checkout/checkout_payment_record.h"
#include "features/checkout/checkout_pending_bookings.h"
#include "core/services/order_service.h"
#include "core/utils/recheck_timers.h"

void startCheckoutPaymentRoads(AppServices &app) {
    // Made now: the order screen's cart-gone check is in place before any screen asks.
    CheckoutPendingBookings::of(app);
    const UnsettledRequests::RereadOf rereadOf = [&app](const UnsettledRequest &entry) -> UnsettledRequests::Recheck {
        // The returned job may run after `entry` is gone, so it takes its own copy of the key.
        if (CheckoutPaymentRecord::isLateLandingKey(entry.key))
            return [&app, key = entry.key]() { return CheckoutPendingBookings::lookForLateLanding(app, key); };
        return CheckoutBooking::rereadOf(app, entry);
    };
    app.unsettledRequests().setRoad(UnsettledKind::payment, rereadOf);
    app.unsettledRequests().setRoad(UnsettledKind::splitPart, rereadOf);
}

UnsettledRequests::EntryRules checkoutPaymentEntryRules(AppServices &app) {
    UnsettledRequests::EntryRules rules;
    rules.check = &CheckoutPendingBookings::checkEntry;
    rules.readAt = [&app](const UnsettledRequest &entry, const QDateTime &sentAt) {
        // A look whose first request left at 14:00:00 is due at 14:02:00, 120 s later.
        if (CheckoutPaymentRecord::isLateLandingKey(entry.key))
            return sentAt.addSecs(CheckoutPendingBookings::lateLandingLook.count());
        return RecheckTimers::recheckAt(sentAt, app.orderService().checkoutLimit());
    };
    return rules;
}
