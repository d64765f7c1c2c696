#include "app/unsettled_roads.h"

#include "core/app_services.h"
#include "core/services/unsettled_payments.h"
#include "core/services/unsettled_requests.h"
#include "features/checkout/checkout_payment_road.h"

void startUnsettledRoads(AppServices &services) {
    UnsettledRequests &record = services.unsettledRequests();
    record.load();
    // The checkout's payments and split parts, and the look for a late landing of a payment
    // booked again.
    services.unsettledPayments().follow(record);
    startCheckoutPaymentRoads(services);
}
