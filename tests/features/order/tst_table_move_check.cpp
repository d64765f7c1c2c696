// A whole-table move of Tisch 1 to Tisch 3, begun on the order screen or on the table map, is
// written into the record of unsettled requests before it leaves: from its send both tables are
// held until the till knows where the cart is. Every order screen of Tisch 1 meanwhile says until
// when to wait and takes no edits, sends, payments or moves; no second move is sent. A re-read
// that already finds the cart gone (the backend moved it and the reply was lost) settles at once;
// a move the backend held past the till's limit and performed later is found at the re-read
// time; one never performed is found not to have happened then, and a cart paid at another till
// meanwhile is never said to be moved. The demo backend refuses a move sent for a version of the
// cart that is no longer the table's (so a unit added at another till stays with its table), and
// answers a repeated key as the first time. (A restart in the middle: tst_table_move_restart.)
#include "core/network/request_outcome.h"
#include "core/services/cart_operations_service.h"
#include "table_move_fixture.h"

namespace tst_table_move_check {

using namespace std::chrono_literals;
using namespace OrderRoad;
using namespace TableMoveRoad;

class TestTableMoveCheck : public TableMoveFixture {
    Q_OBJECT

private slots:
    void init() { setUpMoves(); }
    void cleanup() { tearDownRoad(); }

    // Where the moved cart is, from both seats read after the send and the target as read
    // before it: made only when it left the source and the target holds it or changed.
    void whereTheCartIs_data() {
        QTest::addColumn<std::optional<QString>>("movedId");
        QTest::addColumn<std::optional<Cart>>("sourceNow");
        QTest::addColumn<std::optional<Cart>>("targetBefore");
        QTest::addColumn<std::optional<Cart>>("targetNow");
        QTest::addColumn<int>("found");
        const auto cartOf = [](const QString &id, int units, const QString &version = "v1") {
            Cart cart;
            cart.id = id;
            cart.updatedAt = version;
            CartItem pils;
            pils.productId = "p-pils";
            pils.quantity = units;
            cart.items = {pils};
            return std::optional<Cart>(cart);
        };
        const std::optional<QString> moved("c4");
        const std::optional<Cart> none;
        using F = TableMoveCheck::Found;
        QTest::newRow("still at the source") << moved << cartOf("c4", 2) << none << none << int(F::atSource);
        QTest::newRow("unknown cart, one at the source") << std::optional<QString>() << cartOf("c9", 2) << none << none
                                                         << int(F::atSource);
        QTest::newRow("at the target") << moved << none << none << cartOf("c4", 2) << int(F::moved);
        QTest::newRow("joined the target's cart") << moved << none << cartOf("c30", 1) << cartOf("c30", 3)
                                                  << int(F::moved);
        QTest::newRow("a new cart at the target") << moved << none << none << cartOf("c31", 2) << int(F::moved);
        QTest::newRow("another cart opened at the source, target changed")
            << moved << cartOf("c5", 1) << none << cartOf("c4", 2) << int(F::moved);
        QTest::newRow("gone, target free as before") << moved << none << none << none << int(F::neither);
        QTest::newRow("gone, target as before") << moved << none << cartOf("c30", 1) << cartOf("c30", 1)
                                                << int(F::neither);
        QTest::newRow("gone, target only of another version")
            << moved << none << cartOf("c30", 1, "v1") << cartOf("c30", 1, "v2") << int(F::neither);
    }
    void whereTheCartIs() {
        QFETCH(std::optional<QString>, movedId);
        QFETCH(std::optional<Cart>, sourceNow);
        QFETCH(std::optional<Cart>, targetBefore);
        QFETCH(std::optional<Cart>, targetNow);
        QTEST(int(TableMoveCheck::whereIsTheCart(movedId, sourceNow, targetBefore, targetNow)), "found");
    }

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
            bothTablesHeld(waitText);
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
        QVERIFY(!moveHolds("mitte", "t3"));
        QVERIFY(!entryOnDisk());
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

    // A move from the map that the backend refuses (the table was paid at another till
    // meanwhile) is never said to be moved; on this till the table could not be paid in that
    // window, since the move held it from its send.
    void aMoveOfATablePaidMeanwhileIsNeverSaidMoved() {
        backend().setFault(operationsPath, FakeFault::heldUntilActedOn());
        OrderScreenState *order = startTheMove("map");
        QTRY_VERIFY(order->moveBeingChecked());
        QVERIFY(!order->canPay());
        QTRY_VERIFY(shown().message().startsWith("Fehler beim Umbuchen: Keine eindeutige Antwort vom Server."));
        // Paid at another till: the cart leaves the table without reaching Tisch 3.
        QJsonArray carts = backend().state().value("carts").toArray();
        for (qsizetype i = carts.size() - 1; i >= 0; --i) {
            if (carts.at(i)["id"].toString() == QLatin1String("cart-t1"))
                carts.removeAt(i);
        }
        backend().state()["carts"] = carts;
        backend().actOnHeld(); // "Kein offener Warenkorb am Quelltisch"
        timers->advance(4s);
        QTest::qWait(50);
        QVERIFY(order->moveBeingChecked()); // gone from the table, but not yet the re-read time
        timers->advance(2s);
        QTRY_VERIFY(!order->moveBeingChecked());
        QTRY_COMPARE(shown().message(), neither);
        QVERIFY(!messages.contains(moved));
        QVERIFY(productsAt("/seat/t3").isEmpty());
    }

    // Two tills: the move of till A is held by the network; till B adds a unit to Tisch 1 and
    // sends it. The demo backend then refuses the held move (its key names the version A began
    // on), so B's unit does not travel to Tisch 3; A reads Tisch 1 again at its time and finds
    // the cart still there.
    void aUnitAddedMeanwhileStaysWithTheTable() {
        backend().setFault(operationsPath, FakeFault::heldUntilActedOn());
        OrderScreenState *order = startTheMove("order");
        QTRY_VERIFY(shown().message().startsWith("Fehler beim Umbuchen: Keine eindeutige Antwort vom Server."));
        anotherTillAdds("/seat/t1", "p-kleiner-brauner");
        backend().actOnHeld();
        timers->advance(6s);
        QTRY_COMPARE(shown().message(), notMoved);
        QCOMPARE(productsAt("/seat/t1"), (QStringList{"p-pils", "p-kleiner-brauner"}));
        QVERIFY(productsAt("/seat/t3").isEmpty());
        QTRY_VERIFY(!order->isLoadingCart());
        QCOMPARE(order->cartItemCount(), 3);
    }

    // The demo backend answers a key it has seen as the first time, changing nothing: a move
    // repeated after it was made (the cart has another version since) does not move the cart
    // again, and a refused one stays refused. Only then does it compare the version the key
    // names with the cart's.
    void theDemoAnswersAKnownKeyAsTheFirstTime() {
        signIn();
        seatCart({line("p-pils", "Pils vom Fass 0,5 l", 4.8, 2, 20, 2)});
        CartOperationsService &service = app().cartOperationsService();
        for (int round = 0; round < 2; ++round) {
            await(service.transferTable("/branch/mitte", QString("cart-t1"), QString("y"), "/seat/t1", "s-anna",
                                        "/seat/t3"));
            QCOMPARE(seatOf("cart-t1"), QStringLiteral("/seat/t3"));
            QCOMPARE(productsAt("/seat/t3"), QStringList{"p-pils"});
        }
        // A version the cart does not have: 409 with German words, and so again for that key,
        // also once the cart has come back to that version's table.
        for (int round = 0; round < 2; ++round) {
            std::exception_ptr refused;
            try {
                await(service.transferTable("/branch/mitte", QString("cart-t1"), QString("x"), "/seat/t3", "s-anna",
                                            "/seat/t4"));
            } catch (...) {
                refused = std::current_exception();
            }
            QVERIFY(refused && !outcomeUnknown(refused));
            QVERIFY(TableMoveCheck::tableChangedMeanwhile(refused));
            QCOMPARE(TableMoveCheck::refusalText(refused), changedMeanwhile);
            QCOMPARE(seatOf("cart-t1"), QStringLiteral("/seat/t3"));
        }
    }
};

} // namespace tst_table_move_check

QTEST_MAIN(tst_table_move_check::TestTableMoveCheck)
#include "tst_table_move_check.moc"
