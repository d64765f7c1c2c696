#pragma once

#include "core/models/cart.h"
#include "core/models/checkout_request.h"
#include "core/utils/timer_source.h"
#include "features/checkout/checkout_booking_check.h"
#include "features/checkout/checkout_booking_data.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AppServices;

// A checkout whose outcome its reply did not prove. Until a re-read of the seat's cart has
// shown the booking, or shown the units still open after the backend had time to act on a
// request it may still hold, nothing more is booked for this seat.
struct CheckoutUncertainBooking {
    // What staff read about the failure: the path's prefix ("Fehler beim Abschließen: "), then why
    // the outcome is unknown with the backend's own words, read where the request failed; the
    // exception itself stays in the frame that caught it.
    QString prefix;
    CheckoutBookingCheck::FailureWords why;
    // What the booking was made from: its request, voucher, output mode and totals, and the
    // seat's cart as it stood before it (the whole cart, or a read just before a part).
    CheckoutBookingData data;
    Cart before;
    std::optional<QList<CheckoutSplitItem>> paidUnits;
    QDateTime sentAt;
    // A re-read that still finds the units open settles the booking as not made only from
    // here on: the backend may act on a request long after the till stopped waiting.
    QDateTime settleNotBefore;
    // A special booking (no invoice, no output: only the seat's cart tells).
    bool specialBooking = false;

    bool voucherApplied() const { return data.voucherDiscount > 0 && data.voucherCode; }
};

// The bookings of this run whose outcome is still open, per seat, kept beyond the checkout
// screen: a checkout opened again for the seat settles its booking first. It also remembers the
// last booking of a seat found not made, so a refusal that says the cart is gone can still be
// matched with the request that went out before. One per AppServices, made when first asked for.
// The seats it holds open are marked in AppServices::unsettledPayments() for the order screen;
// a seat settled has its map data read again.
class CheckoutPendingBookings : public QObject {
    Q_OBJECT
public:
    // A read of the seat's cart that failed is tried again after this long.
    static constexpr std::chrono::seconds reloadRetryDelay{15};

    static CheckoutPendingBookings &of(AppServices &app);

    std::optional<CheckoutUncertainBooking> open(const QString &branch, const QString &seat) const;
    // The last booking of the seat settled as not made, while nothing newer was booked there.
    std::optional<CheckoutUncertainBooking> settledNotMade(const QString &branch, const QString &seat) const;

    void keep(const CheckoutUncertainBooking &booking);
    void settleAsNotMade(const QString &branch, const QString &seat);
    // Booked (found, or by a later booking of the seat): nothing of the seat is kept.
    void forget(const QString &branch, const QString &seat);
    // Found booked: true for the one check that takes it from the open bookings and finishes it.
    bool claimFound(const QString &branch, const QString &seat);

    // One re-check per seat, at `at`; a newer one replaces it.
    void scheduleRecheck(AppServices &app, const CheckoutUncertainBooking &booking, const QDateTime &at,
                         std::function<void()> recheck);

    // A booking of a seat found not made may still be booked late; when the seat was booked again
    // meanwhile, the till reads the order history once, this long after the first request was
    // sent, and tells staff of a late invoice of it. Well after the re-read time (send + 65 s with
    // the 30-s limit); a landing after this look is not seen.
    static constexpr std::chrono::seconds lateLandingLook{120};

    // A checkout of the seat goes out now. After the seat's last booking was found not made, this
    // is that booking made again: the look for a late landing of the first is scheduled
    // (checkout_late_landing_look.cpp, as the three below).
    void bookingAgain(const CheckoutBookingData &data);
    // A checkout of the seat proved booked by its reply (`invoiceId` and the number as staff read
    // it, "RE-1002"; empty for a special booking): nothing of the seat is kept open, the invoice
    // is the till's own, and a "noch nicht gebucht" message of the seat gives way.
    void booked(const CheckoutBookingData &data, const QString &invoiceId, const QString &invoiceNumber,
                bool specialBooking = false);
    // An invoice of the seat this till knows as its own (a reply, or a booking found after its
    // reply was lost): never taken for a late landing.
    void ownInvoice(const QString &branch, const QString &seat, const QString &invoiceId,
                    const QString &invoiceNumber);

private:
    explicit CheckoutPendingBookings(AppServices &app);
    static QString keyOf(const QString &branch, const QString &seat);
    static QString recheckKeyOf(const QString &branch, const QString &seat) {
        return QStringLiteral("checkout|") + keyOf(branch, seat);
    }
    void settled(const QString &branch, const QString &seat);

    // A booking found not made and made again: the first may still be booked late.
    struct LateLandingWatch {
        CheckoutUncertainBooking first;
        // The seat's invoices this till got since, in order: the first is the booking made again.
        QList<std::pair<QString, QString>> ownInvoices; // id, number as staff read it
        // The last checkout of the seat sent while the first was kept as not made: until its
        // reply is due, none of the till's own invoices may only mean that it is still on its way.
        QDateTime lastSentAt;
    };
    static QString lookKeyOf(const QString &key) { return QStringLiteral("checkout-late|") + key; }
    void scheduleLook(const QString &key, const QDateTime &at);
    static QCoro::Task<> lookForLateLanding(AppServices &app, QString key);

    AppServices &_app;

    QHash<QString, CheckoutUncertainBooking> _open;
    QHash<QString, CheckoutUncertainBooking> _notMade;
    QHash<QString, LateLandingWatch> _lateLandingWatches;
};
