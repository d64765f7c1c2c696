/*
 * Answers for each seat whether a checkout is on its way, open, found not made or found booked,
 * from the record of unsettled requests plus three collections in memory that share its key.
 * sending writes the entry before the request may leave; refused, keep, settleAsNotMade or forget
 * then takes the seat off _onItsWay, depending on what the reply or a re-read showed. The record
 * outlasts a restart and the collections do not, so what the next run must know has to be in the
 * entry.
 */
#include "features/checkout/checkout_pending_bookings.h"

#include "core/app_services.h"
#include "core/providers/map_data_provider.h"
#include "core/services/unsettled_payments.h"
#include "core/utils/clock.h"
#include "core/utils/log.h"
#include "features/checkout/checkout_booking.h"
#include "features/checkout/checkout_payment_record.h"

#include <QUuid>

namespace {

const QString checkoutPendingBookingsComponent = QStringLiteral("CheckoutScreen");

void checkoutPendingBookingsLog(const QString &message) { Log::line(checkoutPendingBookingsComponent, message); }

// Asks first because of what a re-read found, or could not find: not a card charge kept alone.
bool pendingBookingAsksFirst(const UnsettledRequest &entry) {
    return entry.state == UnsettledRequest::State::askFirst && entry.askReason != UnsettledRequest::AskReason::none;
}

} // namespace

// Each construction draws a new UUID as the run's name, so entries written by an earlier run can
// be told from its own.
CheckoutPendingBookings::CheckoutPendingBookings(AppServices &app)
    : QObject(&app), _app(app), _run(QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    // The order screen of a seat whose cart has gone asks here whether a booking explains it.
    app.unsettledPayments().setCartGoneCheck([&app](const QString &branch, const QString &seat) {
        return CheckoutBooking::checkCartGone(app, branch, seat);
    });
    // What this run found not made was found on the server it used then.
    connect(&app, &AppServices::serverChanged, this, [this] { _notMade.clear(); });
}

CheckoutPendingBookings &CheckoutPendingBookings::of(AppServices &app) {
    // A child of the services: it lives as long as the run's services and no screen owns it.
    if (auto *bookings = app.findChild<CheckoutPendingBookings *>(QString(), Qt::FindDirectChildrenOnly))
        return *bookings;
    // The constructor makes the object a direct child of `app`, which is how the next call finds
    // this one instead of making a second.
    return *new CheckoutPendingBookings(app);
}

UnsettledRequests &CheckoutPendingBookings::record() const { return _app.unsettledRequests(); }

void CheckoutPendingBookings::settled(const QString &branch, const QString &seat) {
    // Map data is invalidated for the whole branch; the seat plays no part in it.
    _app.mapDataProvider().invalidate(branch);
    Q_UNUSED(seat);
}

QString CheckoutPendingBookings::keyOf(const QString &branch, const QString &seat) {
    return CheckoutPaymentRecord::keyOf(branch, seat);
}

std::optional<CheckoutUncertainBooking> CheckoutPendingBookings::bookingOf(const UnsettledRequest &entry) const {
    return UnsettledEntries::readOrNothing(
        entry, [this](const UnsettledRequest &each) { return CheckoutPaymentRecord::bookingOf(each, _run); });
}

std::optional<CheckoutUncertainBooking> CheckoutPendingBookings::open(const QString &branch,
                                                                      const QString &seat) const {
    const QString key = keyOf(branch, seat);
    // The reply can still decide a request this run waits for. After a restart the set is empty,
    // so the same entry then counts as open.
    if (_onItsWay.contains(key))
        return std::nullopt;
    const std::optional<UnsettledRequest> entry = record().find(key);
    if (!entry || !entry->holds())
        return std::nullopt;
    return bookingOf(*entry);
}

bool CheckoutPendingBookings::onItsWay(const QString &branch, const QString &seat) const {
    const QString key = keyOf(branch, seat);
    const std::optional<UnsettledRequest> entry = record().find(key);
    // Both are needed: the entry can end while the reply is outstanding, and the key alone would
    // then still report a booking on its way.
    return _onItsWay.contains(key) && entry && entry->holds();
}

std::optional<CheckoutUncertainBooking> CheckoutPendingBookings::settledNotMade(const QString &branch,
                                                                                const QString &seat) const {
    const QString key = keyOf(branch, seat);
    // The record goes first because it also knows bookings of earlier runs; _notMade only fills in
    // when the entry does not ask. An asking entry that cannot be read gives nothing, without a
    // look at _notMade.
    if (const std::optional<UnsettledRequest> entry = record().find(key); entry && pendingBookingAsksFirst(*entry))
        return bookingOf(*entry);
    const auto it = _notMade.constFind(key);
    return it == _notMade.cend() ? std::nullopt : std::optional(*it);
}

std::optional<UnsettledRequest> CheckoutPendingBookings::askingFirst(const QString &branch, const QString &seat) const {
    const std::optional<UnsettledRequest> entry = record().find(keyOf(branch, seat));
    return entry && pendingBookingAsksFirst(*entry) ? entry : std::nullopt;
}

// Looks at the entry in whatever state it is, since refused needs the charge while the entry still
// holds and the next booking needs it afterwards.
std::optional<CheckoutCardCharge> CheckoutPendingBookings::heldCharge(const QString &branch, const QString &seat) const {
    const std::optional<UnsettledRequest> entry = record().find(keyOf(branch, seat));
    if (!entry)
        return std::nullopt;
    const std::optional<CheckoutUncertainBooking> booking = bookingOf(*entry);
    return booking ? booking->data.cardCharge : std::nullopt;
}

bool CheckoutPendingBookings::foundBooked(const QString &branch, const QString &seat, QString *invoice) const {
    const auto it = _foundInvoices.constFind(keyOf(branch, seat));
    // The key's presence is the answer, not its text: claimFound inserts an empty text before the
    // invoice is known.
    if (it == _foundInvoices.cend())
        return false;
    if (invoice)
        *invoice = *it;
    return true;
}

bool CheckoutPendingBookings::sending(const CheckoutUncertainBooking &booking) {
    const QString key = keyOf(booking.data.branch, booking.data.seat);
    // Written before the collections change, so a failed write leaves them as they were and the
    // seat does not look as if a request were out.
    if (!record().write(CheckoutPaymentRecord::entryOf(booking, UnsettledRequest::State::sending, _run))) {
        checkoutPendingBookingsLog(QStringLiteral("❌ %1 not written to the record: not sent").arg(key));
        return false;
    }
    _onItsWay.insert(key);
    // What was found about the seat's previous booking no longer describes this one.
    _foundInvoices.remove(key);
    return true;
}

void CheckoutPendingBookings::refused(const QString &branch, const QString &seat) {
    const QString key = keyOf(branch, seat);
    // Removed before the entry is looked at: a key left behind would make open pass over the
    // seat's later entries.
    _onItsWay.remove(key);
    const std::optional<UnsettledRequest> entry = record().find(key);
    if (!entry || !entry->holds())
        return;
    // The charge outlives the refusal: the next tap books it without a second charge, also after a restart.
    if (heldCharge(branch, seat))
        record().askFirst(key, UnsettledRequest::AskReason::none);
    else
        record().settle(key);
    settled(branch, seat);
}

bool CheckoutPendingBookings::keep(const CheckoutUncertainBooking &booking, bool reopen) {
    const QString key = keyOf(booking.data.branch, booking.data.seat);
    _onItsWay.remove(key);
    const std::optional<UnsettledRequest> entry = record().find(key);
    // Ended meanwhile: the till changed its server (the record named it), or another check
    // settled it. It is never written anew, least of all for the server in use now; only a
    // booking this run found not made on this server may open again.
    if (!entry && !reopen)
        return false;
    // The booking is in question again, so it must not be offered as found not made at the same
    // time.
    _notMade.remove(key);
    if (entry && entry->state == UnsettledRequest::State::unsettled)
        return true;
    CheckoutUncertainBooking kept = booking;
    kept.restarted = false;
    // The write below replaces the entry, so a charge known only to the record has to be carried
    // over or it would be lost.
    kept.data.cardCharge = booking.data.cardCharge ? booking.data.cardCharge : heldCharge(booking.data.branch, booking.data.seat);
    UnsettledRequest unsettled = CheckoutPaymentRecord::entryOf(kept, UnsettledRequest::State::unsettled, _run);
    // A booking from before a restart stays one: found, it prints nothing by itself.
    if (booking.restarted && entry)
        unsettled.details["run"] = toJson(entry->detailText("run"));
    // A failed write is only logged: the result says that the booking is still to be followed, not
    // that it was stored.
    if (!record().write(unsettled))
        checkoutPendingBookingsLog(QStringLiteral("❌ %1 could not be written as unsettled").arg(key));
    return true;
}

void CheckoutPendingBookings::settleAsNotMade(const QString &branch, const QString &seat) {
    const QString key = keyOf(branch, seat);
    const std::optional<UnsettledRequest> entry = record().find(key);
    if (!entry || !entry->holds())
        return;
    // Kept in memory too, so settledNotMade can still name this booking after the next one has
    // overwritten the entry.
    if (const std::optional<CheckoutUncertainBooking> booking = bookingOf(*entry))
        _notMade.insert(key, *booking);
    _onItsWay.remove(key);
    // The reason notBooked makes the seat's next booking ask first; with none, the entry would
    // only keep a card charge.
    record().askFirst(key, UnsettledRequest::AskReason::notBooked);
    settled(branch, seat);
}

void CheckoutPendingBookings::forget(const QString &branch, const QString &seat) {
    const QString key = keyOf(branch, seat);
    // Copied before settling, because the last step needs to know whether the entry held the seat
    // until now.
    const std::optional<UnsettledRequest> entry = record().find(key);
    _onItsWay.remove(key);
    _notMade.remove(key);
    if (!entry)
        return;
    if (!record().settle(key))
        checkoutPendingBookingsLog(QStringLiteral("❌ %1 could not be settled in the record").arg(key));
    if (entry->holds())
        settled(branch, seat);
}

bool CheckoutPendingBookings::claimFound(const QString &branch, const QString &seat) {
    const std::optional<UnsettledRequest> entry = record().find(keyOf(branch, seat));
    // Must be read before forget ends the entry. A second check that finds the same booking then
    // sees no holding entry, gets false and does not finish it again.
    const bool wasOpen = entry && entry->holds();
    forget(branch, seat);
    // Inserted after forget; foundBooked answers true from here on.
    if (wasOpen)
        _foundInvoices.insert(keyOf(branch, seat), QString()); // named once its invoice is found
    return wasOpen;
}

void CheckoutPendingBookings::checkedFirst(const QString &branch, const QString &seat) {
    const QString key = keyOf(branch, seat);
    const std::optional<UnsettledRequest> entry = record().find(key);
    if (!entry || !pendingBookingAsksFirst(*entry))
        return;
    // Remembered for this run: a refusal of the booking made again may still be the first landing late.
    if (const std::optional<CheckoutUncertainBooking> booking = bookingOf(*entry))
        _notMade.insert(key, *booking);
    // With reason none the question is over but the charge can still be found for the next
    // booking; without a charge nothing is left to keep.
    if (heldCharge(branch, seat))
        record().askFirst(key, UnsettledRequest::AskReason::none);
    else
        record().settle(key);
}

void CheckoutPendingBookings::dropCharge(const QString &branch, const QString &seat) {
    const QString key = keyOf(branch, seat);
    std::optional<UnsettledRequest> entry = record().find(key);
    // While the entry holds the seat, the outcome is open and the charge may belong to a booking
    // that was made, so it stays.
    if (!entry || entry->holds() || !entry->details.contains("cardCharge"))
        return;
    // Reason none means the entry existed only for the charge, so it ends with it.
    if (entry->askReason == UnsettledRequest::AskReason::none) {
        record().settle(key);
        return;
    }
    // The question about the unmade booking still stands, so only the charge is taken out of the
    // entry.
    entry->details["cardCharge"] = nullptr;
    record().write(*entry);
}

void CheckoutPendingBookings::waitingUntil(const CheckoutUncertainBooking &booking, const QDateTime &at) {
    std::optional<UnsettledRequest> entry = record().find(keyOf(booking.data.branch, booking.data.seat));
    if (!entry || !entry->holds())
        return;
    const QString text = CheckoutPaymentRecord::waitTextOf(at, booking.specialBooking);
    // The same time gives the same text, which spares the record a write.
    if (entry->waitText == text)
        return;
    entry->waitText = text;
    if (!record().write(*entry))
        checkoutPendingBookingsLog(QStringLiteral("❌ The wait of %1 could not be written").arg(entry->key));
}

void CheckoutPendingBookings::rereadAt(const CheckoutUncertainBooking &booking, UnsettledRequests::Recheck recheck,
                                       const QDateTime &notBefore) {
    record().rereadAt(keyOf(booking.data.branch, booking.data.seat), std::move(recheck), notBefore);
}
