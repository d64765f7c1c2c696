#pragma once

#include "core/services/unsettled_requests.h"

class AppServices;

// Start-up: what a till started again runs for the checkout's entries of the record of unsettled
// requests (payments and split parts, and the look for a late landing of a payment booked again),
// each read again at its time.
void startCheckoutPaymentRoads(AppServices &app);

// What the checkout reads of those entries, and when one sent at a time is read again: a payment
// once the checkout can no longer land, the look for a late landing `lateLandingLook` after the
// first request.
UnsettledRequests::EntryRules checkoutPaymentEntryRules(AppServices &app);
