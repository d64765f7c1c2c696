// A whole-table move of Tisch 1 to Tisch 3 whose reply does not come, begun on the order screen or
// on the table map: the seat is held until the till knows where the cart is. Every order screen of
// Tisch 1 meanwhile says until when to wait and takes no edits, sends, payments or moves; no
// second move is sent. A re-read that already finds the cart gone (the backend moved it and the
// reply was lost) settles at once; a move the backend held past the till's limit and performed
// later is found at the re-read time; one never performed is found not to have happened then.
// Settled, the seat is read again and one message that stays says where the cart is.
#include "core/providers/map_data_provider.h"
#include "core/services/unsettled_moves.h"
#include "core/dialogs/dialog_service.h"
#include "fake_timer_source.h"
#include "features/order/seat_picker_dialog_state.h"
#include "features/table_map/map_transfer_dialog_state.h"
#include "features/table_map/seat_menu.h"
#include "features/table_map/table_map_screen_state.h"
#include "order_road_fixture.h"

namespace tst_table_move_check {

using namespace std::chrono_literals;
using namespace OrderRoad;

namespace {
const QString operationsPath = QStringLiteral("/api/pos/cart-operations");
// Sent at 12:00:00 on the fake clock; the client gives up after 300 ms: 12:00:00 + 2 × 0.3 s + 5 s.
const QString waitText = QStringLiteral("Umbuchen zu Tisch 3 wird noch geprüft – bitte bis 12:00:05 Uhr warten");
const QString moved = QStringLiteral("Geprüft: Der Warenkorb wurde zu Tisch 3 umgebucht. Tisch 1 ist jetzt frei.");
const QString notMoved = QStringLiteral("Geprüft: Der Warenkorb wurde nicht umgebucht, er ist weiter an Tisch 1. "
                                        "Er kann jetzt erneut umgebucht werden.");
} // namespace

class TestTableMoveCheck : public OrderRoadFixture {
    Q_OBJECT

    FakeTimerSource *timers = nullptr;
    FakePrinter branchPrinter;

    MessageCenter &shown() { return app().messages(); }
    int operations() { return int(backend().requestsTo(operationsPath).size()); }

    QString seatOf(const QString &cartId) {
        for (const QJsonValue &cart : backend().state().value("carts").toArray()) {
            if (cart["id"].toString() == cartId)
                return cart["seatId"].toString();
        }
        return {};
    }

    // The move of t1 to Tisch 3 as staff start it on the order screen (which stays open) or on the
    // table map (after which the order screen of t1 is opened). Returns the order screen of t1.
    OrderScreenState *startTheMove(const QString &from) {
        const QJsonArray lines{line("p-pils", "Pils vom Fass 0,5 l", 4.8, 2, 20, 2)};
        if (from == "order") {
            await(app().mapDataProvider().read("mitte"));
            OrderScreenState *order = open(lines);
            [&] { QTRY_VERIFY(!order->isLoadingCart() && order->seat()); }();
            order->openTransferDialog();
            [&] { QTRY_VERIFY(app().dialogs().top<SeatPickerDialogState>()); }();
            app().dialogs().top<SeatPickerDialogState>()->choose("/seat/t3", "Tisch 3");
            return order;
        }
        signIn();
        seatCart(lines);
        // The branch's receipt printer, where the fixtures' guest order at Tisch 11 prints once
        // the map has opened.
        QJsonArray branches = backend().state().value("branches").toArray();
        for (qsizetype i = 0; i < branches.size(); ++i) {
            QJsonObject branch = branches[i].toObject();
            if (branch["id"].toString() == QLatin1String("/branch/mitte"))
                branch.insert("printer", QJsonObject{{"ipAddress", "127.0.0.1"}, {"port", branchPrinter.serverPort()}});
            branches.replace(i, branch);
        }
        backend().state()["branches"] = branches;
        router = std::make_unique<AppRouter>(RedirectInputs{true, RouteSession{true, false, "/branch/mitte", "s-anna"}});
        router->go(RoutePaths::map("mitte"));
        auto *map = new TableMapScreenState(router.get());
        map->setBranchId("mitte");
        map->setPage(router->currentPage());
        map->bind(app());
        [&] { QTRY_VERIFY(app().mapDataProvider().peek("mitte").hasData()); }();
        map->longPressSeat("/seat/t1");
        [&] { QTRY_VERIFY(app().dialogs().top<SeatMenuState>()); }();
        app().dialogs().top<SeatMenuState>()->choose(SeatMenu::transfer);
        [&] { QTRY_VERIFY(app().dialogs().top<MapTransferDialogState>()); }();
        app().dialogs().top<MapTransferDialogState>()->choose("/seat/t3");
        [&] { QTRY_COMPARE(operations(), 1); }();
        router->go(RoutePaths::order("mitte", "t1"));
        auto *order = new OrderScreenState(router.get());
        order->setPage(router->currentPage());
        order->bind(app());
        [&] { QTRY_VERIFY(!order->isLoadingCart()); }();
        return order;
    }

    // While the move is checked: the wait is said, and nothing the screen is asked to do reaches
    // the backend or the printers.
    void takesNothingWhileChecked(OrderScreenState *order) {
        QVERIFY(order->seatOnHold() && order->moveBeingChecked());
        QCOMPARE(order->seatHoldText(), waitText);
        QVERIFY(!order->canPay() && !order->canSend());
        const int writes = int(puts().size());
        order->catalogue()->tapProduct("p-espresso");
        order->increaseLine(0);
        order->removeLine(0);
        order->clearCart();
        order->pay();
        order->sendOrder();
        order->openSplitDialog();
        order->openTransferDialog();
        await(order->settled());
        QVERIFY(!app().dialogs().top<SeatPickerDialogState>());
        QCOMPARE(int(puts().size()), writes);
        QCOMPARE(operations(), 1);
        for (const QString &slip : itemLines(kitchen()) + itemLines(bar()))
            QVERIFY2(!slip.contains("Pils") && !slip.contains("Espresso"), qPrintable(slip));
        QVERIFY(location().startsWith("/order/mitte/t1"));
    }

private slots:
    void init() {
        setUpRoad();
        QVERIFY(branchPrinter.isListening() || branchPrinter.start() != 0);
        auto fake = std::make_unique<FakeTimerSource>(&env->clock());
        timers = fake.get();
        app().useTimers(std::move(fake));
        app().apiClient().setTimeouts(2000ms, 300ms);
        setPosSettings("printer-only", false);
    }
    void cleanup() { tearDownRoad(); }

    void theSeatWaitsUntilTheMoveIsKnown_data() {
        QTest::addColumn<QString>("from");   // order, map
        QTest::addColumn<QString>("landed"); // before the reply was lost, after the reload, never
        for (const char *from : {"order", "map"}) {
            QTest::addRow("%s, moved, reply lost: settled at once", from) << QString(from) << "before";
            QTest::addRow("%s, held past the limit, then moved", from) << QString(from) << "late";
            QTest::addRow("%s, held past the limit, never moved", from) << QString(from) << "never";
        }
    }
    void theSeatWaitsUntilTheMoveIsKnown() {
        QFETCH(QString, from);
        QFETCH(QString, landed);
        backend().setFault(operationsPath,
                           landed == "before" ? FakeFault::droppedAfterActing() : FakeFault::heldUntilActedOn());
        OrderScreenState *order = startTheMove(from);
        QTRY_COMPARE(operations(), 1);
        const int saves = int(puts().size()); // the order screen's save before its move

        if (landed == "before") {
            // The first re-read finds the cart gone from Tisch 1: no wait for the re-read time.
            QTRY_VERIFY(!order->moveBeingChecked());
        } else {
            QTRY_VERIFY(order->moveBeingChecked());
            QTRY_VERIFY2(shown().message().startsWith("Fehler beim Umbuchen: Keine eindeutige Antwort vom Server."),
                         qPrintable(shown().message()));
            QVERIFY(shown().message().contains("bis 12:00:05 Uhr"));
            QTRY_VERIFY(!order->isLoadingCart());
            QCOMPARE(order->cartItemCount(), 2); // the reload after the failure: not moved yet
            takesNothingWhileChecked(order);
            if (landed == "late")
                backend().actOnHeld();
            timers->advance(4s);
            QVERIFY(order->moveBeingChecked());
            timers->advance(2s); // the re-read time
            QTRY_VERIFY(!order->moveBeingChecked());
        }

        const bool wasMoved = landed != "never";
        QTRY_VERIFY2(shown().message() == (wasMoved ? moved : notMoved), qPrintable(shown().message()));
        QCOMPARE(shown().actionLabel(), QStringLiteral("OK"));
        QVERIFY(!shown().autoCloseRunning());
        QCOMPARE(seatOf("cart-t1"), wasMoved ? QStringLiteral("/seat/t3") : QStringLiteral("/seat/t1"));
        QCOMPARE(operations(), 1);
        QCOMPARE(int(puts().size()), saves);
        // Both tables read again: the map data and the order screen, which stays.
        const auto mapSeatOfTheCart = [this] {
            const AsyncValue<MapDataProvider::Value> data = app().mapDataProvider().peek("mitte");
            if (data.hasData() && *data.data) {
                for (const Cart &cart : (*data.data)->carts) {
                    if (cart.id == "cart-t1")
                        return cart.seatId;
                }
            }
            return QString();
        };
        QTRY_COMPARE(mapSeatOfTheCart(), wasMoved ? QStringLiteral("/seat/t3") : QStringLiteral("/seat/t1"));
        QTRY_VERIFY(!order->isLoadingCart());
        QCOMPARE(order->cartItemCount(), wasMoved ? 0 : 2);
        QVERIFY(location().startsWith("/order/mitte/t1"));

        // The seat takes changes again, into its own cart or a new one.
        order->catalogue()->tapProduct("p-espresso");
        QTRY_VERIFY(int(puts().size()) > saves);
        QTRY_VERIFY(!order->isSaving());
        QVERIFY(wasMoved ? puts().last().value("cartId").toString() != "cart-t1"
                         : puts().last().value("cartId").toString() == "cart-t1");
        QCOMPARE(seatOf("cart-t1"), wasMoved ? QStringLiteral("/seat/t3") : QStringLiteral("/seat/t1"));
    }
};

} // namespace tst_table_move_check

QTEST_MAIN(tst_table_move_check::TestTableMoveCheck)
#include "tst_table_move_check.moc"
