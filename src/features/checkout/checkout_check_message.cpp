/*
 * Builds the notice about a booking's payment as a SnackBar and hands it to the message center,
 * which gets it through the same call in each case. One helper fills the text, colour, icon, title
 * and topic; the public functions differ in the topic they pass and in the action they add.
 * Nothing is stored here, so what belongs together is decided by the topic alone.
 */
#include "features/checkout/checkout_check_message.h"

#include "core/error/error_info.h"
#include "core/error/message_center.h"
#include "features/checkout/checkout_payment_record.h"

namespace CheckoutCheckMessage {

namespace {

// Titled with the seat's name; `topic`: the key of the record's entry it is about, which the
// record's own words on it (unchecked at its bound, a change of server) take too.
SnackBar checkoutCheckMessageOf(const CheckoutBookingData &booking, const QString &text, const QColor &colour,
                                const QString &icon, const QString &topic) {
    SnackBar snackBar;
    snackBar.text = text;
    snackBar.backgroundColor = colour;
    snackBar.icon = icon;
    snackBar.title = booking.output.seatName.value_or(QString());
    snackBar.topic = topic;
    return snackBar;
}

} // namespace

void tell(MessageCenter &messages, const CheckoutBookingData &booking, const QString &text, const QColor &colour,
          const QString &icon) {
    // The empty callback means that a tap on "OK" runs nothing of the checkout's own.
    tell(messages, booking, text, colour, icon, SnackBarAction{QStringLiteral("OK"), {}});
}

void tell(MessageCenter &messages, const CheckoutBookingData &booking, const QString &text, const QColor &colour,
          const QString &icon, SnackBarAction action) {
    // The topic comes from branch and seat only, so two bookings of one seat share it, and so does
    // tellBriefly.
    SnackBar snackBar = checkoutCheckMessageOf(booking, text, colour, icon,
                                               CheckoutPaymentRecord::keyOf(booking.branch, booking.seat));
    snackBar.action = std::move(action);
    messages.showSnackBarFirst(snackBar);
}

void tellBriefly(MessageCenter &messages, const CheckoutBookingData &booking, const QString &text, const QColor &colour,
                 const QString &icon) {
    // No action is set here, unlike in the other functions.
    messages.showSnackBarFirst(checkoutCheckMessageOf(booking, text, colour, icon,
                                                      CheckoutPaymentRecord::keyOf(booking.branch, booking.seat)));
}

void tellLateLanding(MessageCenter &messages, const CheckoutBookingData &booking, const QString &text) {
    // The late landing key keeps this message apart from the topic used by tell and tellBriefly
    // for the same seat.
    SnackBar snackBar = checkoutCheckMessageOf(booking, text, ErrorColors::red, QStringLiteral("warning_amber"),
                                               CheckoutPaymentRecord::lateLandingKeyOf(booking.branch, booking.seat));
    snackBar.action = SnackBarAction{QStringLiteral("OK"), {}};
    messages.showSnackBarFirst(snackBar);
}

} // namespace CheckoutCheckMessage
