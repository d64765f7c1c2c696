// The checkout's state against the fake backend: the cart read with its short waits for the order
// screen's "checkout" save and its endless retries while shown, the parked split part, the seat,
// the payment methods with the branch's last one, the chip taps and the ways out.
#include "core/providers/current_branch_id.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/routing/app_router.h"
#include "core/routing/route_paths.h"
#include "core/utils/preferences_store.h"
#include "fake_timer_source.h"
#include "features/checkout/checkout_screen_state.h"
#include "test_env.h"

#include <QJsonArray>
#include <QTest>

namespace tst_checkout_screen_state {

namespace {
// The paths serve both to set a fault on the fake backend and to count the requests it received,
// so they have to match what the app requests.
const QString cartPath = QStringLiteral("/api/pos/cart");
const QString paymentsPath = QStringLiteral("/api/pos/payments");
} // namespace

// Two kinds of waiting meet in these tests. Retry waits run on a fake timer source that fires only
// when a test advances it, while backend answers arrive through the real event loop and are
// awaited with QTRY macros. A typical step waits until a timer is active, advances it, then waits
// for the next read; advancing before the timer is set would fire nothing.
class TestCheckoutScreenState : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Borrowed: the services own the timer source, so the pointer ends with env.
    FakeTimerSource *timers = nullptr;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<CheckoutScreenState> state;

    PreferencesStore &prefs() { return env->services().preferences(); }
    int cartReads() { return env->backend().requestsTo(cartPath).size(); }

    // A state on the checkout route's page, as the view makes it.
    CheckoutScreenState *open(const QString &seat, bool split = false) {
        // The page is set before bind, because bind starts the loading and needs the seat and the
        // split flag from the route. The router has to outlive the state, which works on its page
        // and navigates through it.
        router = std::make_unique<AppRouter>(RedirectInputs{true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
        router->go(RoutePaths::checkout("mitte", "u", "s", seat, split));
        state = std::make_unique<CheckoutScreenState>();
        state->setPage(router->currentPage());
        state->bind(env->services());
        return state.get();
    }

    // Expects the full seat id such as "/seat/theke"; an id without a cart changes nothing. QJson
    // values are copies, so the changed cart goes back into the array and the array back into the
    // backend's data.
    void setCartStatus(const QString &seatId, const QString &status) {
        QJsonObject &data = env->backend().state();
        QJsonArray carts = data.value("carts").toArray();
        for (qsizetype i = 0; i < carts.size(); ++i) {
            QJsonObject cart = carts[i].toObject();
            if (cart.value("seatId").toString() == seatId) {
                cart.insert("status", status);
                carts.replace(i, cart);
            }
        }
        data.insert("carts", carts);
    }

private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        env->services().sharedPreferences().load();
        // The fake source runs on the environment's clock, so advancing it and reading the time
        // agree. Its address is taken before the move hands it over, and it is installed before a
        // test opens a state, so the state's waits go through it.
        auto fake = std::make_unique<FakeTimerSource>(&env->clock());
        timers = fake.get();
        env->services().useTimers(std::move(fake));
    }
    // The condition also holds for a test that opened no state or ended in an error. The state
    // goes before the router and services it is bound to.
    void cleanup() {
        // Let answers still on their way arrive before the services go.
        QTRY_VERIFY(!state || !state->isLoadingPaymentMethods() || state->error());
        QTest::qWait(100);
        state.reset();
        router.reset();
        env.reset();
    }

    void cartInCheckoutIsTakenAtOnce() {
        CheckoutScreenState *checkout = open("t2");
        QTRY_VERIFY(!checkout->isLoading());
        QCOMPARE(cartReads(), 1);
        QCOMPARE(checkout->cart()->id, QStringLiteral("cart-1001"));
        // The route has the bare "t2", yet the request asks for the full id. The slashes may
        // travel percent-encoded, hence the full decoding.
        QCOMPARE(env->backend().requestsTo(cartPath).first().query.queryItemValue("seatId", QUrl::FullyDecoded), QStringLiteral("/seat/t2"));
        // A cart already in "checkout" sets no wait, so no timer may be left behind.
        QCOMPARE(timers->activeTimers(), 0);
        QTRY_VERIFY(checkout->seatRecord().has_value());
        QCOMPARE(checkout->seatRecord()->name, QStringLiteral("Tisch 2"));
        QVERIFY(!checkout->isKioskMode());
        // The POS settings follow this branch from the first frame on.
        QTRY_COMPARE(env->services().currentBranchId().value().value_or(""), QStringLiteral("mitte"));
    }

    // "active" or missing: reads after 150, 300 and 450 ms, then what the fourth read gives.
    void activeOrMissingCartWaitsForTheSave_data() {
        QTest::addColumn<QString>("seat");
        QTest::addColumn<QString>("error");
        QTest::newRow("active") << "theke" << "";
        QTest::newRow("missing") << "t1" << "Kein Warenkorb gefunden";
    }
    void activeOrMissingCartWaitsForTheSave() {
        QFETCH(QString, seat);
        QFETCH(QString, error);
        CheckoutScreenState *checkout = open(seat);
        for (int wait : {150, 300, 450}) {
            // An active timer shows that the last answer has been handled and the next wait has
            // begun. One millisecond short of its end nothing may be read; the last millisecond
            // sets off exactly one read.
            QTRY_COMPARE(timers->activeTimers(), 1);
            const int before = cartReads();
            timers->advance(std::chrono::milliseconds(wait - 1));
            QCOMPARE(cartReads(), before);
            timers->advance(std::chrono::milliseconds(1));
            QTRY_COMPARE(cartReads(), before + 1);
        }
        QTRY_VERIFY(!checkout->isLoading());
        // The first read plus one after each of the three waits. After that an active cart is
        // accepted as it is, while a missing one becomes the error.
        QCOMPARE(cartReads(), 4);
        QCOMPARE(checkout->errorText(), error);
        QCOMPARE(checkout->cart().has_value(), error.isEmpty());
        QCOMPARE(checkout->contentView(), error.isEmpty() ? QStringLiteral("content") : QStringLiteral("error"));
    }

    // A save that arrives during the waits is taken at the next read.
    void checkoutSaveArrivesDuringTheWaits() {
        CheckoutScreenState *checkout = open("theke");
        QTRY_COMPARE(timers->activeTimers(), 1);
        // The first read has already seen "active"; changing the status while the wait is running
        // stands for the order screen's save arriving late.
        setCartStatus("/seat/theke", "checkout");
        timers->advance(std::chrono::milliseconds(150));
        QTRY_VERIFY(!checkout->isLoading());
        QCOMPARE(cartReads(), 2);
        QCOMPARE(checkout->cart()->status, QStringLiteral("checkout"));
    }

    // The backend fails: reads again after 0.5, 1, 1.5, 2, 2.5, 2.5 s, and never once the screen
    // has left the stack.
    void failedReadsRepeatWhileShown() {
        // The fault stays until it is cleared, so the reads keep failing for the whole test. The
        // last wait of 2500 repeats the one before it and shows the ceiling; attempt 6 would
        // otherwise wait 3000.
        env->backend().setFault(cartPath, {500, 0, false, "{}"});
        CheckoutScreenState *checkout = open("t2");
        for (int wait : {500, 1000, 1500, 2000, 2500, 2500}) {
            QTRY_COMPARE(timers->activeTimers(), 1);
            const int before = cartReads();
            timers->advance(std::chrono::milliseconds(wait - 1));
            QCOMPARE(cartReads(), before);
            timers->advance(std::chrono::milliseconds(1));
            QTRY_COMPARE(cartReads(), before + 1);
        }
        QVERIFY(checkout->isLoading());
        QCOMPARE(checkout->contentView(), QStringLiteral("loading"));
        // Leaves only once the next retry is pending, so that there really is a timer to cancel.
        QTRY_COMPARE(timers->activeTimers(), 1);
        router->go(RoutePaths::map("mitte"));
        const int before = cartReads();
        // Ten seconds is well past the longest delay of 2.5 s, and the short real wait gives a
        // stray request time to reach the backend and be counted.
        timers->advance(std::chrono::milliseconds(10000));
        QTest::qWait(50);
        QCOMPARE(cartReads(), before);
        QCOMPARE(timers->activeTimers(), 0);
    }

    // After three failed reads an "active" cart is taken at once: both retries count alike.
    void failuresAndWaitsShareTheAttempt() {
        env->backend().setFault(cartPath, {500, 0, false, "{}"});
        CheckoutScreenState *checkout = open("theke");
        for (int wait : {500, 1000, 1500}) {
            QTRY_COMPARE(timers->activeTimers(), 1);
            // Cleared before the third wait runs out, so three reads fail and the fourth succeeds.
            // That one is attempt 4, past the three waits allowed for an active cart, so it is
            // taken without a further 150 ms.
            if (wait == 1500)
                env->backend().clearFault(cartPath);
            timers->advance(std::chrono::milliseconds(wait));
        }
        QTRY_VERIFY(!checkout->isLoading());
        QCOMPARE(cartReads(), 4);
        QCOMPARE(checkout->cart()->status, QStringLiteral("active"));
    }

    void splitPartIsReadOnceAndRemoved_data() {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("cartId");
        QTest::newRow("object") << "{\"cartId\":\"cart-1001\",\"items\":[{\"productId\":\"p1\",\"name\":\"Pils\","
                                   "\"quantity\":2,\"price\":4.8,\"selectedSides\":[{\"id\":\"s2\",\"name\":\"a\",\"price\":0},"
                                   "{\"id\":\"s1\",\"name\":\"b\",\"price\":0}]}]}"
                                << "cart-1001";
        QTest::newRow("bare list") << "[{\"productId\":\"p1\",\"name\":\"Pils\",\"quantity\":2,\"price\":4.8,"
                                      "\"selectedSides\":[{\"id\":\"s2\",\"name\":\"a\",\"price\":0},"
                                      "{\"id\":\"s1\",\"name\":\"b\",\"price\":0}]}]"
                                   << "";
    }
    void splitPartIsReadOnceAndRemoved() {
        QFETCH(QString, record);
        QFETCH(QString, cartId);
        // The record is stored per branch and seat, here "mitte" and "t2", and has to be there
        // before the state opens.
        QVERIFY(prefs().setString("split_cart_mitte_t2", record));
        CheckoutScreenState *checkout = open("t2", true);
        // No QTRY here: the parked part comes from local preferences and is complete when open
        // returns, without a single cart read.
        QVERIFY(!checkout->isLoading());
        QCOMPARE(cartReads(), 0);
        QCOMPARE(checkout->splitCartId().value_or(""), cartId);
        QCOMPARE(checkout->splitItems()->size(), 1);
        QCOMPARE(checkout->splitItems()->first().identifier, QStringLiteral("p1__s1,s2"));
        QCOMPARE(checkout->splitItems()->first().count, 2);
        QCOMPARE(checkout->cart()->items.first().tax, 10.0);
        // The record is removed once read, so a later visit to the same seat cannot charge the
        // same part again.
        QVERIFY(!prefs().contains("split_cart_mitte_t2"));
        QVERIFY(!checkout->error());
    }

    void splitPartErrors_data() {
        QTest::addColumn<QString>("record"); // "" for none
        QTest::addColumn<QString>("errorStart");
        QTest::addColumn<bool>("kept");
        QTest::newRow("unreadable") << "[{\"productId\":\"p1\",\"name\":\"Pils\",\"quantity\":2.0,\"price\":4.8}]"
                                    << "Fehler beim Laden der Split-Daten: " << true;
        QTest::newRow("missing") << "" << "Keine Split-Daten gefunden" << false;
    }
    // A record that cannot be read stays in the preferences, so its items are not lost. Both
    // errors are set as soon as open returns; the view is checked after the payment methods have
    // loaded.
    void splitPartErrors() {
        QFETCH(QString, record);
        QFETCH(QString, errorStart);
        QFETCH(bool, kept);
        if (!record.isEmpty())
            QVERIFY(prefs().setString("split_cart_mitte_t2", record));
        CheckoutScreenState *checkout = open("t2", true);
        QVERIFY(!checkout->isLoading());
        QVERIFY2(checkout->errorText().startsWith(errorStart), qPrintable(checkout->errorText()));
        // For a kept record the message has to go on after the fixed prefix, so that the reason
        // for the failure can be seen.
        QVERIFY(checkout->errorText().size() > errorStart.size() || !kept);
        QCOMPARE(prefs().contains("split_cart_mitte_t2"), kept);
        QTRY_VERIFY(!checkout->isLoadingPaymentMethods());
        QCOMPARE(checkout->contentView(), QStringLiteral("error"));
    }

    void seatKindsFromTheRoute() {
        CheckoutScreenState *checkout = open("customer-42");
        QCOMPARE(checkout->selectedCustomerId().value_or(""), QStringLiteral("/customer/42"));
        QVERIFY(!checkout->isSpecialSeat());
        QTRY_VERIFY(checkout->seatRecord().has_value());
        // The seat is not in the map data, so it gets the fallback name made from its id.
        QCOMPARE(checkout->seatRecord()->name, QStringLiteral("Tisch customer-42"));
        // The old state goes first, because open replaces the router it still works with.
        state.reset();
        checkout = open("special-bruch-mitte");
        QVERIFY(checkout->isSpecialSeat());
        QVERIFY(!checkout->selectedCustomerId());
    }

    void lastMethodIsPreselected_data() {
        QTest::addColumn<QString>("stored"); // "" for none
        QTest::addColumn<QString>("selected");
        QTest::newRow("stored method") << "pm-karte" << "pm-karte";
        QTest::newRow("unknown stored id") << "pm-gone" << "pm-bar";
        QTest::newRow("nothing stored") << "" << "pm-bar";
    }
    void lastMethodIsPreselected() {
        QFETCH(QString, stored);
        QFETCH(QString, selected);
        // The last method is remembered per branch under the branch id; an id that is no longer
        // offered gives way to the default.
        if (!stored.isEmpty())
            QVERIFY(prefs().setString("last_payment_method_mitte", stored));
        CheckoutScreenState *checkout = open("t2");
        QTRY_VERIFY(!checkout->isLoadingPaymentMethods());
        QCOMPARE(checkout->paymentMethods().size(), 5);
        QCOMPARE(checkout->selectedPaymentMethod()->id, selected);
        QTRY_VERIFY(!checkout->isLoading());
        QVERIFY(checkout->paymentActionsEnabled());
        QVERIFY(!checkout->showMethodHint());
    }

    // Without a default and a stored method nothing is chosen and the four buttons wait; a chip
    // tap chooses, turns split mode off and empties the splits.
    void noPreselectionThenAChipTap() {
        QJsonArray methods = env->backend().state().value("paymentMethods").toArray();
        for (qsizetype i = 0; i < methods.size(); ++i) {
            QJsonObject m = methods[i].toObject();
            // As in setCartStatus, the changed copies are written back, and before the state
            // opens, so its first load sees no default.
            m.insert("isDefault", false);
            methods.replace(i, m);
        }
        env->backend().state().insert("paymentMethods", methods);
        CheckoutScreenState *checkout = open("t2");
        QTRY_VERIFY(!checkout->isLoadingPaymentMethods() && !checkout->isLoading());
        QVERIFY(!checkout->selectedPaymentMethod());
        QVERIFY(checkout->showMethodHint());
        QVERIFY(!checkout->paymentActionsEnabled());

        PaymentSplitEntry part;
        part.method = checkout->paymentMethods().first();
        part.amount = 5;
        // Chosen first so that switching to split mode has a method to drop.
        checkout->selectPaymentMethod("pm-bar");
        checkout->setSplitPayment(true, {part});
        QVERIFY(!checkout->selectedPaymentMethod()); // split mode drops the chosen method
        QVERIFY(!checkout->showMethodHint());
        QVERIFY(!checkout->paymentActionsEnabled()); // 5.00 of 73.95
        checkout->selectPaymentMethod("pm-karte");
        QCOMPARE(checkout->selectedPaymentMethod()->id, QStringLiteral("pm-karte"));
        QVERIFY(!checkout->isSplitPayment());
        QVERIFY(checkout->paymentSplits().isEmpty());
        // With a single method chosen again, the open sum of the old splits no longer blocks
        // payment.
        QVERIFY(checkout->paymentActionsEnabled());

        QVERIFY(!checkout->voucherChipSelected());
        checkout->voucherChipTapped();
        QVERIFY(checkout->showVoucherInput());
        QVERIFY(checkout->voucherChipSelected());
    }

    void failedMethodLoadsRepeat() {
        env->backend().setFault(paymentsPath, {500, 0, false, "{}"});
        CheckoutScreenState *checkout = open("t2");
        // The cart is finished first, so the one active timer that follows belongs to the payment
        // methods. They have their own retry with the same growing delays, 500 and then 1000 ms.
        QTRY_VERIFY(!checkout->isLoading());
        QTRY_COMPARE(env->backend().requestsTo(paymentsPath).size(), 1);
        QTRY_COMPARE(timers->activeTimers(), 1);
        timers->advance(std::chrono::milliseconds(500));
        QTRY_COMPARE(env->backend().requestsTo(paymentsPath).size(), 2);
        QTRY_COMPARE(timers->activeTimers(), 1);
        // Cleared while the second retry is pending, so the third request is the first to succeed,
        // and the default is still preselected after the failures.
        env->backend().clearFault(paymentsPath);
        timers->advance(std::chrono::milliseconds(1000));
        QTRY_VERIFY(!checkout->isLoadingPaymentMethods());
        QCOMPARE(checkout->selectedPaymentMethod()->id, QStringLiteral("pm-bar"));
        QCOMPARE(checkout->contentView(), QStringLiteral("content"));
    }

    void waysOut() {
        // A fixed clock makes the refresh value in the way back predictable.
        env->clock().set(QDateTime::fromMSecsSinceEpoch(1765000000000));
        CheckoutScreenState *checkout = open("/seat/t2");
        QTRY_VERIFY(!checkout->isLoading() && !checkout->isLoadingPaymentMethods());
        checkout->setProcessing(true);
        QVERIFY(!checkout->showBackArrow());
        QCOMPARE(checkout->headerSubtitle(), QStringLiteral("Wird verarbeitet..."));
        QCOMPARE(checkout->contentView(), QStringLiteral("processing"));
        // Back is ignored while a payment is being processed, so the location stays on the
        // checkout; leaving then would hide how the payment ended.
        checkout->backFromCheckout();
        QCOMPARE(router->currentLocation(), RoutePaths::checkout("mitte", "u", "s", "/seat/t2"));
        checkout->setProcessing(false);
        QCOMPARE(checkout->headerSubtitle(), QStringLiteral("Kasse"));
        checkout->backFromCheckout();
        // The order route takes the bare "t2" although the checkout was opened with "/seat/t2",
        // and the clock's milliseconds go along as the refresh value.
        QCOMPARE(router->currentLocation(), QStringLiteral("/order/mitte/t2?refresh=1765000000000"));
    }

    void successLeadsToTheMap() {
        CheckoutScreenState *checkout = open("t2");
        QTRY_VERIFY(!checkout->isLoading() && !checkout->isLoadingPaymentMethods());
        // After success the back arrow is gone, and the way out is the map instead of the order
        // that has just been paid.
        checkout->setCheckoutSuccess();
        QVERIFY(!checkout->showBackArrow());
        QCOMPARE(checkout->headerSubtitle(), QString());
        checkout->backToOverview();
        QCOMPARE(router->currentLocation(), QStringLiteral("/map/mitte"));
    }
};

} // namespace tst_checkout_screen_state

QTEST_MAIN(tst_checkout_screen_state::TestCheckoutScreenState)
#include "tst_checkout_screen_state.moc"
