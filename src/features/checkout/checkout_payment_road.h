#pragma once

class AppServices;

// Start-up: what a till started again runs for the checkout's entries of the record of unsettled
// requests (payments and split parts, and the look for a late landing of a payment booked again),
// each read again at its time.
void startCheckoutPaymentRoads(AppServices &app);
