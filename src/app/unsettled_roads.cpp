#include "app/unsettled_roads.h"

#include "core/app_services.h"
#include "core/services/unsettled_requests.h"
#include "features/closing/day_closing_recheck.h"
#include "features/expenses/expense_recheck.h"
#include "features/order/special_booking_check.h"
#include "features/order/voucher_sale_check.h"
#include "features/shift_closure/shift_closure_recheck.h"

void startUnsettledRoads(AppServices &services) {
    UnsettledRequests &record = services.unsettledRequests();
    record.load();
    // Closures and the send-once forms.
    DayClosingRecheck::startRoad(services);
    ShiftClosureRecheck::startRoad(services);
    VoucherSaleCheck::startRoad(services);
    ExpenseRecheck::startRoad(services);
    SpecialBookingCheck::startRoad(services);
}
