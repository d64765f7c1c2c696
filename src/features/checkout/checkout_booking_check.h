#pragma once

#include "core/models/cart.h"
#include "core/models/checkout_request.h"
#include "core/network/app_error.h"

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
// where it refused (unknownOutcomeText adds them for the rest).
QString reason(const std::exception_ptr &error);
// prefix + reason, then the note that the payment may have been booked all the same, then the
// backend's own words when it gave any.
QString unknownOutcomeText(const QString &prefix, const std::exception_ptr &error);

// The units still open after the wait, for the line after unknownOutcomeText.
QString findingText(bool cardChargeHeld);
// The units are still open, but the backend may still book the request it holds: wait until
// `until` (local time), when the till reads the cart again by itself.
QString notYetVisibleText(const QTime &until);

// A booking found after its reply was lost. `invoice`: its number as the order history shows
// it, empty when no single invoice matched.
QString foundBookedText(const QString &invoice);
inline const QString invoiceNotFoundText =
    QStringLiteral("Die Rechnung dazu wurde unter „Rechnungen“ nicht eindeutig gefunden: bitte dort die Rechnung "
                   "dieses Tisches prüfen.");
// The applied voucher was not spent on the found booking.
QString voucherNotRedeemedText(const QString &code, double amount);
inline const QString outputMissingText =
    QStringLiteral("Der Beleg wurde nicht ausgegeben: bitte unter „Rechnungen“ drucken oder senden.");
inline const QString specialBookingFoundText =
    QStringLiteral("Geprüft: Die Sonderbuchung wurde gebucht, obwohl ihre Antwort ausblieb.");

inline const QString reloadFailedText =
    QStringLiteral("Der Warenkorb des Tisches konnte nicht neu geladen werden. Erneut tippen prüft noch einmal "
                   "und bucht nichts.");

} // namespace CheckoutBookingCheck
