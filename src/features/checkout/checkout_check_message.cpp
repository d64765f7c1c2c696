#include "features/checkout/checkout_check_message.h"

#include "core/error/message_center.h"
#include "core/services/unsettled_payments.h"

namespace CheckoutCheckMessage {

void tell(MessageCenter &messages, const CheckoutBookingData &booking, const QString &text, const QColor &colour,
          const QString &icon) {
    tell(messages, booking, text, colour, icon, SnackBarAction{QStringLiteral("OK"), {}});
}

void tell(MessageCenter &messages, const CheckoutBookingData &booking, const QString &text, const QColor &colour,
          const QString &icon, SnackBarAction action) {
    SnackBar snackBar;
    snackBar.text = text;
    snackBar.backgroundColor = colour;
    snackBar.action = std::move(action);
    snackBar.icon = icon;
    snackBar.title = booking.output.seatName.value_or(QString());
    snackBar.topic = QStringLiteral("payment-check:") + UnsettledPayments::keyOf(booking.branch, booking.seat);
    messages.showSnackBarFirst(snackBar);
}

} // namespace CheckoutCheckMessage
