// A whole-table move of Tisch 1 to Tisch 3 holds paying at both tables from its send until the
// till knows where the cart is, also on a till started again meanwhile: the map's "Bezahlen", a
// checkout opened for either table and the order screen's pay step say the move's wait, and no
// checkout request reaches the backend. Once the move is known, a checkout left open reads its
// table again.
#include "features/checkout/checkout_screen_state.h"
#include "features/checkout/send_options_dialog_state.h"
#include "table_move_fixture.h"

namespace tst_move_holds_paying {

using namespace std::chrono_literals;
using namespace OrderRoad;
using namespace TableMoveRoad;

namespace {
const QString checkoutPath = QStringLiteral("/api/cart/checkout");
// Sent at 12:00:00 with a limit of 30 s: read again at 12:01:05.
const QString checkingAfterRestart =
    QStringLiteral("Umbuchen von Tisch 1 zu Tisch 3 wird noch geprüft – bitte bis 12:01:05 Uhr warten");
} // namespace

class TestMoveHoldsPaying : public TableMoveFixture {
    Q_OBJECT

    std::unique_ptr<CheckoutScreenState> checkout;

    int checkouts() { return int(backend().requestsTo(checkoutPath).size()); }

    // A screen of its own on a fresh router; what the last one showed goes with it.
    void freshRouter() {
        checkout.reset();
        router = std::make_unique<AppRouter>(RedirectInputs{true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
    }

    // The map of the branch, its menu of `seat`: "Bezahlen" says `wait` and the map stays.
    void mapMenuSays(const QString &seat, const QString &wait) {
        freshRouter();
        router->go(RoutePaths::map("mitte"));
        auto *map = new TableMapScreenState(router.get());
        map->setBranchId("mitte");
        map->setPage(router->currentPage());
        map->bind(app());
        QTRY_VERIFY(app().mapDataProvider().peek("mitte").hasData());
        map->longPressSeat("/seat/" + seat);
        QTRY_VERIFY(app().dialogs().top<SeatMenuState>());
        app().dialogs().top<SeatMenuState>()->choose(SeatMenu::pay);
        QTRY_COMPARE(shown().message(), wait);
        QCOMPARE(location(), QStringLiteral("/map/mitte"));
    }

    // The checkout of `seat` as the route opens it, loaded.
    CheckoutScreenState *openCheckout(const QString &seat) {
        freshRouter();
        router->go(RoutePaths::checkout("mitte", "u", "s", seat));
        checkout = std::make_unique<CheckoutScreenState>();
        checkout->setPage(router->currentPage());
        checkout->bind(app());
        waitForCart();
        return checkout.get();
    }

    // The cart read, with the waits for an "active" cart on the test's timers.
    void waitForCart() {
        for (int step = 0; step < 50 && checkout->contentView() == QLatin1String("loading"); ++step) {
            timers->advance(100ms);
            QTest::qWait(10);
        }
    }

    // Every output button and "Senden" say `wait`, and nothing is booked.
    void checkoutSays(const QString &seat, const QString &wait) {
        CheckoutScreenState *screen = openCheckout(seat);
        QCOMPARE(screen->contentView(), QStringLiteral("content"));
        QVERIFY(screen->selectedPaymentMethod());
        QCOMPARE(screen->seatHoldText(), wait);
        for (const char *mode : {"print", "qr", "a4-print", "whatsapp"}) {
            shown().dismiss();
            screen->processPayment(mode);
            QCOMPARE(shown().message(), wait);
            QVERIFY(!screen->isProcessing());
        }
        shown().dismiss();
        screen->showSendOptions();
        QCOMPARE(shown().message(), wait);
        QTest::qWait(20);
        QVERIFY(!app().dialogs().top<SendOptionsDialogState>());
        QCOMPARE(checkouts(), 0);
    }

    // The order screen of `seat`: its pay step is held with the move's wait.
    void payStepSays(const QString &seat, const QString &wait) {
        freshRouter();
        router->go(RoutePaths::order("mitte", seat));
        auto *order = new OrderScreenState(router.get());
        order->setPage(router->currentPage());
        order->bind(app());
        QTRY_VERIFY(!order->isLoadingCart());
        const int writes = int(puts().size());
        QVERIFY(order->seatOnHold());
        QCOMPARE(order->seatHoldText(), wait);
        QVERIFY(!order->canPay());
        order->pay();
        await(order->settled());
        QCOMPARE(int(puts().size()), writes);
        QVERIFY(location().startsWith("/order/mitte/" + seat));
    }

private slots:
    void init() {
        setUpMoves();
        // The branch's pre-orders print on their own once an order screen has opened: not here.
        backend().state().insert("preOrderAutoPrint", QJsonObject{{"disabledBranches", QJsonArray{"/branch/mitte"}}});
    }
    void cleanup() {
        checkout.reset();
        tearDownRoad();
    }

    // The move's reply is held by the backend past a restart of the till; both tables, its
    // source and its target, refuse paying with its wait until it is known.
    void aMoveHoldsPayingAtBothTables_data() {
        QTest::addColumn<QString>("seat");
        QTest::newRow("its source") << "t1";
        QTest::newRow("its target") << "t3";
    }
    void aMoveHoldsPayingAtBothTables() {
        QFETCH(QString, seat);
        // Tisch 3 has a bill of its own, so its tile offers the menu; the moved lines join it.
        seatCart({line("p-cola", "Cola 0,33 l", 3.2, 1, 20, 1)}, "t3");
        backend().setFault(operationsPath, FakeFault::heldUntilActedOn());
        startTheMove("map", 30000ms);
        QTRY_COMPARE(operations(), 1);

        mapMenuSays(seat, sendingText);
        checkoutSays(seat, sendingText);
        payStepSays(seat, sendingText);

        restartTheTill();
        mapMenuSays(seat, checkingAfterRestart);
        checkoutSays(seat, checkingAfterRestart);
        payStepSays(seat, checkingAfterRestart);

        // Known at its time: a checkout left open reads its table again, as it is now.
        CheckoutScreenState *screen = openCheckout(seat);
        backend().actOnHeld();
        timers->advance(70s);
        QTRY_VERIFY(screen->seatHoldText().isEmpty());
        QTRY_VERIFY(messages.contains(moved));
        waitForCart();
        if (seat == QLatin1String("t1")) {
            QCOMPARE(screen->errorText(), QStringLiteral("Kein Warenkorb gefunden"));
        } else {
            QVERIFY(screen->cart());
            QCOMPARE(screen->cart()->items.size(), 2); // the cola and the moved pils
        }
        QCOMPARE(operations(), 1);
        QCOMPARE(checkouts(), 0);
    }
};

} // namespace tst_move_holds_paying

QTEST_MAIN(tst_move_holds_paying::TestMoveHoldsPaying)
#include "tst_move_holds_paying.moc"
