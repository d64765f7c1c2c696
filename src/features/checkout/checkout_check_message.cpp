#include "features/checkout/checkout_check_message.h"

#include "core/error/error_info.h"
#include "core/error/message_center.h"
#include "core/services/unsettled_payments.h"

namespace CheckoutCheckMessage {

namespace {

// Titled with the seat's name; `topic` and the seat make its topic.
SnackBar checkoutCheckMessageOf(const CheckoutBookingData &booking, const QString &text, const QColor &colour,
                                const QString &icon, const QString &topic) {
    SnackBar snackBar;
    snackBar.text = text;
    snackBar.backgroundColor = colour;
    snackBar.icon = icon;
    snackBar.title = booking.output.seatName.value_or(QString());
    snackBar.topic = topic + UnsettledPayments::keyOf(booking.branch, booking.seat);
    return snackBar;
}

} // namespace

void tell(MessageCenter &messages, const CheckoutBookingData &booking, const QString &text, const QColor &colour,
          const QString &icon) {
    tell(messages, booking, text, colour, icon, SnackBarAction{QStringLiteral("OK"), {}});
}

void tell(MessageCenter &messages, const CheckoutBookingData &booking, const QString &text, const QColor &colour,
          const QString &icon, SnackBarAction action) {
    SnackBar snackBar = checkoutCheckMessageOf(booking, text, colour, icon, QStringLiteral("payment-check:"));
    snackBar.action = std::move(action);
    messages.showSnackBarFirst(snackBar);
}

void tellBriefly(MessageCenter &messages, const CheckoutBookingData &booking, const QString &text, const QColor &colour,
                 const QString &icon) {
    messages.showSnackBarFirst(checkoutCheckMessageOf(booking, text, colour, icon, QStringLiteral("payment-check:")));
}

void tellLateLanding(MessageCenter &messages, const CheckoutBookingData &booking, const QString &text) {
    SnackBar snackBar = checkoutCheckMessageOf(booking, text, ErrorColors::red, QStringLiteral("warning_amber"),
                                               QStringLiteral("payment-late-landing:"));
    snackBar.action = SnackBarAction{QStringLiteral("OK"), {}};
    messages.showSnackBarFirst(snackBar);
}

} // namespace CheckoutCheckMessage
