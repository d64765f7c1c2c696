#pragma once

#include "core/models/cart.h"
#include "core/models/checkout_request.h"
#include "core/network/app_error.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <exception>
#include <optional>

// A checkout whose outcome is unknown (the connection broke, the reply was cut or unreadable, a
// gateway or the backend failed, no reply came in time): the seat's cart reloaded from the
// backend shows whether the booking exists, and these texts tell staff what happened and what to
// check. Pure functions.
namespace CheckoutBookingCheck {

enum class Finding { booked, notBooked };

// The seat's cart before the booking and as reloaded after it. A whole cart paid leaves its seat
// (or stays behind as "completed" or empty); a part paid (`paidUnits`, the split lines) leaves
// fewer units of those lines in the cart. A cart the seat no longer has, or another one, counts
// as booked: never book twice on a guess.
Finding finding(const Cart &before, const std::optional<Cart> &after,
                const std::optional<QList<CheckoutSplitItem>> &paidUnits);

// Shown while the cart is reloaded.
inline const QString checkingStatus = QStringLiteral("Buchung wird geprüft...");

// A step of a booking that failed before anything was sent, in German words of its own.
class CheckoutStepFailed : public ServiceError {
public:
    using ServiceError::ServiceError;
};

// What happened, in German, for any failure on the booking roads: never the transport's English
// text, an exception's name, a status code or a gateway's page; the backend's own words only
// where it refused (FailureWords carries them for the rest).
QString reason(const std::exception_ptr &error);

// A failure as staff read it, taken from the exception where the request failed: a booking whose
// outcome is checked later carries these texts, never the exception itself.
struct FailureWords {
    QString reason;      // reason(error)
    QString serverWords; // the backend's own words when it gave any and `reason` has not said them
};
FailureWords failureWords(const std::exception_ptr &error);

// While the check waits, one message: what happened (`prefix`, the path's, then why), that the
// till waits for a booking the backend may still make, and when (`at`, local time) it reads the
// seat's cart again; headed by the words the seat's order screen shows meanwhile. Nothing else to
// do: every output button reads again and books nothing.
QString waitText(const QString &prefix, const FailureWords &why, const QTime &at, bool specialBooking);
// The same wait after the read of the seat's cart failed.
QString reloadFailedWaitText(const QString &prefix, const FailureWords &why, const QTime &at, bool specialBooking);
// After the wait the units are still open: not booked yet, as read at `readAt`. The first request
// may still be booked late, so a new payment could be booked twice: staff look first where it
// would show.
QString notBookedText(const QDateTime &readAt, bool cardChargeHeld, bool specialBooking);

// A booking found after its reply was lost. `invoice`: its number as the order history shows
// it, empty when no single invoice matched.
QString foundBookedText(const QString &invoice);
inline const QString invoiceNotFoundText =
    QStringLiteral("Die Rechnung dazu wurde unter „Rechnungen“ nicht eindeutig gefunden: bitte dort die Rechnung "
                   "dieses Tisches prüfen.");
// The applied voucher was not spent on the found booking.
QString voucherNotRedeemedText(const QString &code, double amount);
// A booking from before a restart found: nothing was printed by itself.
inline const QString foundAfterRestartText =
    QStringLiteral("Die Kasse wurde inzwischen neu gestartet: Es wurde nichts gedruckt und keine Kassenlade geöffnet.");
// The same for a booking found once the till came back to its server after a change.
inline const QString foundAfterServerChangeText =
    QStringLiteral("Die Kasse hatte inzwischen den Server gewechselt: Es wurde nichts gedruckt und keine Kassenlade "
                   "geöffnet.");
inline const QString printFoundLabel = QStringLiteral("Bon drucken");
inline const QString outputMissingText =
    QStringLiteral("Der Beleg wurde nicht ausgegeben: bitte unter „Rechnungen“ drucken oder senden.");
inline const QString specialBookingFoundText =
    QStringLiteral("Geprüft: Die Sonderbuchung wurde gebucht, obwohl ihre Antwort ausblieb.");

} // namespace CheckoutBookingCheck
