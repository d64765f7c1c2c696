#pragma once

#include "core/models/cart.h"
#include "core/models/checkout_request.h"
#include "core/services/unsettled_requests.h"
#include "features/checkout/checkout_booking_check.h"
#include "features/checkout/checkout_booking_data.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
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
    // Read back from the record of a run before this one: found booked, it is named and offered
    // for printing; nothing is printed and no drawer opens by itself.
    bool restarted = false;
    // The same for one read again since the till came back to its server after a change.
    bool afterServerChange = false;

    bool voucherApplied() const { return data.voucherDiscount > 0 && data.voucherCode; }
};

// The seat's bookings whose outcome is still open, a view of the record of unsettled requests
// (`UnsettledRequests`): every checkout is written there before it leaves, with what its re-read
// and its found road need, so a checkout opened again for the seat, and a till started again,
// settle it first. The record also keeps a booking found not made (the seat asks "Zuerst prüfen"
// before the next one), a card charge not yet booked, and the look for a late landing of a
// booking made again. Besides the record, this run remembers the last booking of a seat found
// not made until the seat is booked again, so a refusal that says the cart is gone can still be
// matched with the request that went out before. One per AppServices, made when first asked for.
// The order screen sees the seats through AppServices::unsettledPayments(), a view of the same
// record; a seat settled has its map data read again.
class CheckoutPendingBookings : public QObject {
    Q_OBJECT
public:
    // A read of the seat's cart that failed is tried again after this long.
    static constexpr std::chrono::seconds reloadRetryDelay = UnsettledRequests::readAgainDelay;

    static CheckoutPendingBookings &of(AppServices &app);

    // The seat's booking whose outcome is open: its reply proved nothing, or it was on its way
    // when the till stopped. Not one this run still waits for the reply of (`onItsWay`).
    std::optional<CheckoutUncertainBooking> open(const QString &branch, const QString &seat) const;
    // A checkout of the seat sent by this run whose reply has not come yet.
    bool onItsWay(const QString &branch, const QString &seat) const;
    // The last booking of the seat settled as not made (or ended unchecked), while nothing newer
    // was booked there.
    std::optional<CheckoutUncertainBooking> settledNotMade(const QString &branch, const QString &seat) const;
    // The record's entry of the seat that makes its next booking ask "Zuerst prüfen" first.
    std::optional<UnsettledRequest> askingFirst(const QString &branch, const QString &seat) const;
    // The card charge of the seat's booking kept in the record: charged, not booked.
    std::optional<CheckoutCardCharge> heldCharge(const QString &branch, const QString &seat) const;
    // The seat's booking was found booked after its reply was lost, in this run; `invoice`: as
    // staff read it, empty while (or when) it is not known.
    bool foundBooked(const QString &branch, const QString &seat, QString *invoice) const;

    // The checkout is about to leave: written to the record first. False when it could not be
    // written; then nothing may be sent (`notWrittenText` says so).
    bool sending(const CheckoutUncertainBooking &booking);
    static inline const QString notWrittenText = QStringLiteral(
        "Es wurde nichts gebucht: Die Kasse kann ihre Liste offener Buchungen nicht speichern. Bitte den "
        "Speicherplatz des Geräts prüfen und erneut versuchen.");
    // The reply refused it: nothing was booked. A card charge stays kept for the next tap.
    void refused(const QString &branch, const QString &seat);
    // Its reply proved nothing: unsettled in the record until a re-read settles it. False when its
    // entry ended meanwhile (a change of server): nothing more is said of it then.
    // `reopen`: a booking this run found not made, checked again although its entry has ended.
    bool keep(const CheckoutUncertainBooking &booking, bool reopen = false);
    void settleAsNotMade(const QString &branch, const QString &seat);
    // Booked (found, or by a later booking of the seat): nothing of the seat is kept.
    void forget(const QString &branch, const QString &seat);
    // Found booked: true for the one check that takes it from the open bookings and finishes it.
    bool claimFound(const QString &branch, const QString &seat);
    // "Geprüft, erneut buchen": the question ends; a card charge stays kept for the booking.
    void checkedFirst(const QString &branch, const QString &seat);
    // Staff left the checkout with the card charge unbooked: theirs to book in the back office.
    void dropCharge(const QString &branch, const QString &seat);

    // The booking's check reads the seat again at `at`: the wait its seat shows says that time.
    void waitingUntil(const CheckoutUncertainBooking &booking, const QDateTime &at);
    // The booking is read again by the record at its re-read time (not before `notBefore`).
    void rereadAt(const CheckoutUncertainBooking &booking, UnsettledRequests::Recheck recheck,
                  const QDateTime &notBefore = {});

    // A booking of a seat found not made may still be booked late; when the seat was booked again
    // meanwhile, the till reads the order history once, this long after the first request was
    // sent, and tells staff of a late invoice of it. Well after the re-read time (send + 65 s with
    // the 30-s limit); a landing after this look is not seen. The look is kept in the record, so
    // a till started again still makes it.
    static constexpr std::chrono::seconds lateLandingLook{120};

    // A checkout of the seat goes out now. After the seat's last booking was found not made, this
    // is that booking made again: the look for a late landing of the first is written to the
    // record (checkout_late_landing_look.cpp, as the three below).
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
    // The look for a late landing, as a re-read of the record: also what a restarted till runs.
    static QCoro::Task<UnsettledRequests::Reread> lookForLateLanding(AppServices &app, QString key);

    // Throws for an entry of the checkout's (a payment, a split part, a look for a late landing)
    // whose details this road cannot read: the record keeps it aside when it is read.
    static void checkEntry(const UnsettledRequest &entry);

    // This run's name in the record: a booking written by another run is one from before a restart.
    QString run() const { return _run; }
    std::optional<CheckoutUncertainBooking> bookingOf(const UnsettledRequest &entry) const;

private:
    explicit CheckoutPendingBookings(AppServices &app);
    UnsettledRequests &record() const;
    static QString keyOf(const QString &branch, const QString &seat);
    void settled(const QString &branch, const QString &seat);
    void scheduleLook(const QString &key);

    AppServices &_app;
    QString _run;
    QSet<QString> _onItsWay;
    QHash<QString, CheckoutUncertainBooking> _notMade;
    QHash<QString, QString> _foundInvoices;
};
