#pragma once

#include "core/error/snack_bar.h"
#include "features/checkout/checkout_booking_data.h"

#include <QColor>
#include <QString>

class MessageCenter;

// The one message about a booking whose outcome is being checked: the wait, then the outcome in
// its place. It is the app's and stays until staff close it or the next word on the same booking
// replaces it, since the check outlives the checkout screen: staff may be at the seat's order
// screen or elsewhere when it settles. Titled with the seat's name when known.
namespace CheckoutCheckMessage {

// `icon`: a Material icon name ("schedule" while waiting).
void tell(MessageCenter &messages, const CheckoutBookingData &booking, const QString &text, const QColor &colour,
          const QString &icon);
// The same with the one thing staff can do about it in place of "OK" ("Erneut einlösen").
void tell(MessageCenter &messages, const CheckoutBookingData &booking, const QString &text, const QColor &colour,
          const QString &icon, SnackBarAction action);
// In the place of the seat's message, closing by itself: the seat's payment has settled.
void tellBriefly(MessageCenter &messages, const CheckoutBookingData &booking, const QString &text, const QColor &colour,
                 const QString &icon);
// A booking found late beside the one made again: a message of its own, never replaced by the
// next check of the seat, staying until "OK".
void tellLateLanding(MessageCenter &messages, const CheckoutBookingData &booking, const QString &text);

} // namespace CheckoutCheckMessage
