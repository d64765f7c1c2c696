#pragma once

#include "core/services/unsettled_request.h"
#include "features/checkout/checkout_pending_bookings.h"

#include <QString>

// A checkout as an entry of the record of unsettled requests and back: everything its re-read and
// its found road need, so that a till started again reads it as the run that sent it would have.
// Pure functions.
namespace CheckoutPaymentRecord {

// The seat's payment ("checkout|mitte|t4").
QString keyOf(const QString &branch, const QString &seat);
// The look for a late landing of the seat's payment that was booked again ("checkout-late|mitte|t4").
QString lateLandingKeyOf(const QString &branch, const QString &seat);
bool isLateLandingKey(const QString &key);

// What staff read about it in a message of the record: "Zahlung Tisch 4 (€12,50)", "Teilzahlung
// …", "Sonderbuchung …"; the seat by its name when the screen knew it.
QString labelOf(const CheckoutBookingData &data, bool specialBooking);
// What the seat's order screen and checkout say while it holds the seat, with the time the till
// reads it next: "Zahlung wird noch geprüft – bitte bis 14:02:05 Uhr warten".
QString waitTextOf(const QDateTime &until, bool specialBooking);

// `run` names the run that writes it: a booking read back by another run is one from before a
// restart.
UnsettledRequest entryOf(const CheckoutUncertainBooking &booking, UnsettledRequest::State state, const QString &run);
Json detailsOf(const CheckoutUncertainBooking &booking, const QString &run);
// Throws JsonReadError when the details cannot be read.
CheckoutUncertainBooking bookingOf(const UnsettledRequest &entry, const QString &run);
CheckoutUncertainBooking bookingOfDetails(JsonValue details, const QString &run);

} // namespace CheckoutPaymentRecord
