// A payment whose reply was lost, its checkout left while the till waits to check it, and the
// seat opened again by its order screen: the screen says the payment is being checked and takes
// no edits (nothing of it reaches the backend), "Bezahlen" starts nothing, and once the check
// settles the screen reads the seat's cart again, stays where it is, and the outcome stays until
// confirmed. A save that then finds the seat's cart gone runs the same check and is never an error.
#include "core/services/unsettled_payments.h"
#include "core/services/unsettled_requests.h"
#include "core/utils/clock.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/services/order_service.h"
#include "features/checkout/checkout_screen_state.h"
#include "order_road_fixture.h"

namespace tst_order_payment_check {

using namespace std::chrono_literals;
using namespace OrderRoad;

namespace {
const QString checkoutPath = QStringLiteral("/api/cart/checkout");
const QString waitHeadline = QStringLiteral("Zahlung wird noch geprüft – bitte warten.\n");
const QString found = QStringLiteral("Geprüft: Die Zahlung wurde gebucht (Rechnung RE-");
// After "Geprüft um <time of the read> Uhr: ".
const QString notBooked = QStringLiteral("Die Zahlung ist noch nicht gebucht");
} // namespace

class TestOrderPaymentCheck : public OrderRoadFixture {
    Q_OBJECT

    std::unique_ptr<CheckoutScreenState> checkout;

    MessageCenter &shown() { return app().messages(); }
    int checkouts() { return backend().requestsTo(checkoutPath).size(); }
    int invoicesOfT1() {
        int count = 0;
        for (const QJsonValue &order : backend().state().value("orders").toArray())
            count += order["cartId"].toString() == QStringLiteral("cart-t1");
        return count;
    }
    // What staff would read as a failure of the till: none of it may ever show.
    bool anErrorShowed() {
        for (const QString &text : std::as_const(messages)) {
            if (text.contains("404") || text.contains("Failed") || text.contains("Unerwarteter Fehler"))
                return true;
        }
        return false;
    }

    // Two Pils at table 1 paid in cash; the checkout's request is held by the backend, which
    // acts on it only when the test says so. Ends with the checkout left by its back arrow while
    // the till waits, and the seat's order screen opened again.
    OrderScreenState *leaveTheCheckoutDuringTheWait() {
        OrderScreenState *order = open({line("p-pils", "Pils vom Fass 0,5 l", 4.8, 2, 20, 2)});
        [&] { QTRY_VERIFY(!order->isLoadingCart() && order->seat()); }();
        order->pay();
        [&] { QTRY_VERIFY(location().startsWith("/checkout/mitte/")); }();
        backend().setFault(checkoutPath, FakeFault::heldUntilActedOn());
        checkout = std::make_unique<CheckoutScreenState>();
        checkout->setPage(router->currentPage());
        checkout->bind(app());
        [&] {
            QTRY_VERIFY(checkout->contentView() == QLatin1String("content") && checkout->selectedPaymentMethod());
        }();
        checkout->processPayment("print");
        [&] { QTRY_VERIFY(checkout->bookingUncertain() && !checkout->isProcessing()); }();
        checkout->backFromCheckout();
        [&] { QTRY_VERIFY(location().startsWith("/order/mitte/t1?refresh=")); }();
        auto *again = new OrderScreenState(router.get());
        again->setPage(router->currentPage());
        again->bind(app());
        [&] { QTRY_VERIFY(!again->isLoadingCart()); }();
        return again;
    }

    // While the check waits: the one wait message, and a screen that takes nothing.
    void takesNoEditsWhileChecked(OrderScreenState *order) {
        QVERIFY(order->paymentBeingChecked());
        // The layer says the record's wait, with when the till reads the seat again.
        QCOMPARE(order->seatHoldText(), app().unsettledRequests().find("checkout|mitte|t1")->waitText);
        QVERIFY2(QRegularExpression("^Zahlung wird noch geprüft – bitte bis \\d\\d:\\d\\d:\\d\\d Uhr warten$")
                     .match(order->seatHoldText())
                     .hasMatch(),
                 qPrintable(order->seatHoldText()));
        QVERIFY(!order->canPay() && !order->canSend());
        QVERIFY2(shown().message().startsWith(waitHeadline), qPrintable(shown().message()));
        const QString waitMessage = shown().message();
        const int savesBefore = int(puts().size());
        order->increaseLine(0);
        order->removeLine(0);
        order->clearCart();
        order->pay();
        await(order->settled());
        QCOMPARE(order->cartItemCount(), 2);
        QCOMPARE(int(puts().size()), savesBefore);
        QVERIFY(location().startsWith("/order/"));
        QCOMPARE(shown().message(), waitMessage); // kept until the check replaces it
        QCOMPARE(shown().actionLabel(), QStringLiteral("OK"));
        QVERIFY(!shown().autoCloseRunning());
    }

private slots:
    void init() {
        setUpRoad();
        useFakeTimers(app());
        app().orderService().setCheckoutLimit(300ms);
        app().sharedPreferences().load();
        setPosSettings("monitor-only", true);
    }
    void cleanup() {
        QTRY_COMPARE(app().jobs().pending(), 0);
        checkout.reset();
        tearDownRoad();
    }

    // The backend books the held request before the till's second look, or never: either way the
    // screen follows the check's outcome and stays put.
    void theOrderScreenFollowsTheCheck_data() {
        QTest::addColumn<bool>("bookedLate");
        QTest::newRow("booked while the till waits") << true;
        QTest::newRow("never booked") << false;
    }
    void theOrderScreenFollowsTheCheck() {
        QFETCH(bool, bookedLate);
        OrderScreenState *order = leaveTheCheckoutDuringTheWait();
        takesNoEditsWhileChecked(order);
        if (bookedLate)
            backend().actOnHeld();

        timers->advance(6s); // the till's second look: twice the limit and the margin
        QTRY_VERIFY(!order->paymentBeingChecked());
        QTRY_VERIFY(!order->isLoadingCart());
        if (bookedLate) {
            QTRY_VERIFY2(shown().message().startsWith(found), qPrintable(shown().message()));
            QCOMPARE(order->cartItemCount(), 0);
        } else {
            QTRY_VERIFY2(shown().message().contains(notBooked), qPrintable(shown().message()));
            // Not yet: the held request may still be booked, so staff look before paying again.
            QVERIFY(shown().message().contains("doppelt") && shown().message().contains("„Rechnungen“"));
            QCOMPARE(order->cartItemCount(), 2);
            QVERIFY(order->canPay());
        }
        QCOMPARE(shown().actionLabel(), QStringLiteral("OK"));
        QVERIFY(!shown().autoCloseRunning());
        QVERIFY(location().startsWith("/order/mitte/t1"));
        shown().dismiss();
        QVERIFY2(!shown().showing(), qPrintable(shown().message())); // the wait does not come back
        QCOMPARE(checkouts(), 1);
        QCOMPARE(invoicesOfT1(), bookedLate ? 1 : 0);
        QVERIFY2(!anErrorShowed(), qPrintable(messages.join(" | ")));
    }

    // Lines changed and not saved (the backend refused the save) when a payment of the seat comes under
    // check: the ways back leave at once, with no send, save or error, and the
    // lines wait for the check's reading of the seat.
    void theWayBackLeavesDuringTheCheck_data() {
        QTest::addColumn<bool>("unprinted");
        QTest::newRow("all printed") << false;
        QTest::newRow("a unit not yet sent") << true;
    }
    void theWayBackLeavesDuringTheCheck() {
        QFETCH(bool, unprinted);
        OrderScreenState *order = open({line("p-pils", "Pils vom Fass 0,5 l", 4.8, 2, 20, unprinted ? 1 : 2)});
        QTRY_VERIFY(!order->isLoadingCart() && order->seat());
        backend().setFault(cartPath, FakeFault::answering(409), "PUT");
        order->removeLine(0);
        QTRY_COMPARE(int(puts().size()), 1);
        QTRY_VERIFY(order->hasCartChanged() && !order->isSaving());
        UnsettledRequest payment;
        payment.key = UnsettledPayments::recordKeyOf("mitte", "t1");
        payment.branch = "mitte";
        payment.seat = "t1";
        payment.sentAt = app().clock().now();
        payment.recheckAt = payment.sentAt.addSecs(65);
        QVERIFY(app().unsettledRequests().write(payment));
        QTRY_VERIFY(order->paymentBeingChecked());
        messages.clear();
        const int savesBefore = int(puts().size());

        order->backButton();
        QTRY_COMPARE(location(), QStringLiteral("/map/mitte"));
        await(order->settled());
        QCOMPARE(int(puts().size()), savesBefore);
        QVERIFY2(!anErrorShowed(), qPrintable(messages.join(" | ")));
        QVERIFY2(!messages.join(" | ").contains("Fehler"), qPrintable(messages.join(" | ")));
        QVERIFY(app().unsettledRequests().settle(payment.key));
    }

    // The check found the units open; the held request is booked after all. "Bezahlen" then finds
    // the seat's cart gone: the payment is found and finished, with no error and nothing booked
    // again; without a payment of the seat in this run the cart is only read again.
    void aCartGoneOnPayRunsTheCheck_data() {
        QTest::addColumn<bool>("paymentKnown");
        QTest::newRow("the held payment booked late") << true;
        QTest::newRow("paid elsewhere") << false;
    }
    void aCartGoneOnPayRunsTheCheck() {
        QFETCH(bool, paymentKnown);
        OrderScreenState *order = nullptr;
        if (paymentKnown) {
            order = leaveTheCheckoutDuringTheWait();
            timers->advance(6s);
            QTRY_VERIFY(shown().message().contains(notBooked));
            QTRY_VERIFY(!order->isLoadingCart());
            backend().actOnHeld();
        } else {
            order = open({line("p-pils", "Pils vom Fass 0,5 l", 4.8, 2, 20, 2)});
            QTRY_VERIFY(!order->isLoadingCart());
            backend().state().insert("carts", QJsonArray()); // closed on another till
        }
        backend().clearFault(checkoutPath);
        shown().dismiss();

        order->pay();
        if (paymentKnown)
            QTRY_VERIFY2(shown().message().startsWith(found), qPrintable(shown().message()));
        else
            QTRY_VERIFY(shown().message().startsWith("Der Warenkorb dieses Tisches ist nicht mehr offen"));
        QTRY_VERIFY(!order->paymentBeingChecked() && !order->isLoadingCart() && !order->isProcessingPayment());
        QCOMPARE(order->cartItemCount(), 0);
        QVERIFY(location().startsWith("/order/mitte/t1"));
        QCOMPARE(checkouts(), paymentKnown ? 1 : 0);
        QCOMPARE(invoicesOfT1(), paymentKnown ? 1 : 0);
        QVERIFY2(!anErrorShowed(), qPrintable(messages.join(" | ")));
    }
};

} // namespace tst_order_payment_check

QTEST_GUILESS_MAIN(tst_order_payment_check::TestOrderPaymentCheck)
#include "tst_order_payment_check.moc"
