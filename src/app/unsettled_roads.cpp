#include "app/unsettled_roads.h"

#include "core/app_services.h"
#include "core/services/unsettled_payments.h"
#include "core/services/unsettled_requests.h"
#include "features/checkout/checkout_payment_road.h"
#include "features/orders/orders_correction_check.h"
#include "shared/cart/table_move_check.h"
#include "features/closing/day_closing_recheck.h"
#include "features/expenses/expense_recheck.h"
#include "features/order/special_booking_check.h"
#include "features/order/voucher_sale_check.h"
#include "features/shift_closure/shift_closure_recheck.h"

namespace {

// What each road reads of its entries and when it reads them again, known before the record is
// read: an entry that does not fit leaves it before any screen asks a hold.
void unsettledRoadsSetRules(AppServices &services, UnsettledRequests &record) {
    const UnsettledRequests::EntryRules payments = checkoutPaymentEntryRules(services);
    record.setRules(UnsettledKind::payment, payments);
    record.setRules(UnsettledKind::splitPart, payments);
    const UnsettledRequests::EntryRules corrections = OrdersCorrectionCheck::entryRules(services);
    record.setRules(UnsettledKind::cancel, corrections);
    record.setRules(UnsettledKind::restore, corrections);
    record.setRules(UnsettledKind::changePayment, corrections);
    record.setRules(UnsettledKind::move, TableMoveCheck::entryRules(services));
    record.setRules(UnsettledKind::dayClosing, DayClosingRecheck::entryRules(services));
    record.setRules(UnsettledKind::shiftClosure, ShiftClosureRecheck::entryRules(services));
    record.setRules(UnsettledKind::voucherSale, VoucherSaleCheck::entryRules(services));
    record.setRules(UnsettledKind::expense, ExpenseRecheck::entryRules(services));
    record.setRules(UnsettledKind::specialBooking, SpecialBookingCheck::entryRules(services));
}

} // namespace

void startUnsettledRoads(AppServices &services) {
    UnsettledRequests &record = services.unsettledRequests();
    unsettledRoadsSetRules(services, record);
    record.load();
    // The checkout's payments and split parts, and the look for a late landing of a payment
    // booked again.
    services.unsettledPayments().follow(record);
    startCheckoutPaymentRoads(services);

    // Corrections of invoices in the order history: one that was on its way when the till stopped
    // waits for its re-read like one whose reply proved nothing.
    OrdersCorrectionCheck::takeOverAfterStart(services);
    record.setRoad(UnsettledKind::cancel, OrdersCorrectionCheck::rereadOf(services));
    record.setRoad(UnsettledKind::restore, OrdersCorrectionCheck::rereadOf(services));
    record.setRoad(UnsettledKind::changePayment, OrdersCorrectionCheck::rereadOf(services));

    // Whole-table moves ("Umbuchen") of the order screen and the table map.
    TableMoveCheck::startRoad(services);

    // Closures and the send-once forms.
    DayClosingRecheck::startRoad(services);
    ShiftClosureRecheck::startRoad(services);
    VoucherSaleCheck::startRoad(services);
    ExpenseRecheck::startRoad(services);
    SpecialBookingCheck::startRoad(services);
}
