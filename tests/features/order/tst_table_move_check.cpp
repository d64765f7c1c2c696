// A whole-table move of Tisch 1 to Tisch 3, begun on the order screen or on the table map, is
// written into the record of unsettled requests before it leaves: from its send both tables are
// held until the till knows where the cart is. Every order screen of Tisch 1 meanwhile says until
// when to wait and takes no edits, sends, payments or moves; no second move is sent. A re-read
// that already finds the cart gone (the backend moved it and the reply was lost) settles at once;
// a move the backend held past the till's limit and performed later is found at the re-read
// time; one never performed is found not to have happened then, and a cart paid at another till
// meanwhile is never said to be moved. A till killed while the move is on its way holds both
// tables again at its start and reads them at the same time. A move whose outcome could not be
// read asks "Zuerst prüfen" before the table is moved again. The demo backend refuses a move sent
// for a version of the cart that is no longer the table's (so a unit added at another till stays
// with its table), and answers a repeated key as the first time.
#include "core/providers/map_data_provider.h"
#include "core/services/cart_operations_service.h"
#include "core/services/cart_service.h"
#include "core/services/unsettled_moves.h"
#include "core/services/unsettled_requests.h"
#include "core/network/request_outcome.h"
#include "core/dialogs/dialog_service.h"
#include "shared/cart/table_move_check.h"
#include "shared/widgets/confirm_dialog_state.h"
#include "fake_timer_source.h"
#include "features/order/seat_picker_dialog_state.h"
#include "features/table_map/map_transfer_dialog_state.h"
#include "features/table_map/seat_menu.h"
#include "features/table_map/table_map_screen_state.h"
#include "order_road_fixture.h"

#include <QFile>

namespace tst_table_move_check {

using namespace std::chrono_literals;
using namespace OrderRoad;

namespace {
const QString operationsPath = QStringLiteral("/api/pos/cart-operations");
// Sent at 12:00:00 on the fake clock; the client gives up after 300 ms: 12:00:00 + 2 × 0.3 s + 5 s.
const QString waitText =
    QStringLiteral("Umbuchen von Tisch 1 zu Tisch 3 wird noch geprüft – bitte bis 12:00:05 Uhr warten");
const QString sendingText = QStringLiteral("Umbuchen von Tisch 1 zu Tisch 3 läuft – bitte warten");
const QString moved = QStringLiteral("Geprüft: Der Warenkorb wurde zu Tisch 3 umgebucht. Tisch 1 ist jetzt frei.");
const QString notMoved = QStringLiteral("Geprüft: Der Warenkorb wurde nicht umgebucht, er ist weiter an Tisch 1. "
                                        "Er kann jetzt erneut umgebucht werden.");
const QString neither = QStringLiteral("Der Warenkorb ist nicht mehr an Tisch 1 und nicht an Tisch 3 angekommen – "
                                       "bezahlt oder geleert? Bitte prüfen.");
const QString changedMeanwhile =
    QStringLiteral("Der Tisch wurde inzwischen geändert – bitte den aktuellen Stand prüfen und erneut versuchen.");
const QString entryKey = QStringLiteral("move|mitte/t1/t3");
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

    // The order screen of Tisch 1 after the map has gone (a restart, say).
    OrderScreenState *openOrderScreen() {
        const RouteSession session{true, false, "/branch/mitte", "s-anna"};
        router = std::make_unique<AppRouter>(RedirectInputs{true, session});
        router->go(RoutePaths::order("mitte", "t1"));
        auto *order = new OrderScreenState(router.get());
        order->setPage(router->currentPage());
        order->bind(app());
        [&] { QTRY_VERIFY(!order->isLoadingCart()); }();
        return order;
    }

    // While the move is held: the wait is said, and nothing the screen is asked to do reaches
    // the backend or the printers.
    void takesNothingWhileChecked(OrderScreenState *order, const QString &wait = waitText) {
        QVERIFY(order->seatOnHold() && order->moveBeingChecked());
        QCOMPARE(order->seatHoldText(), wait);
        QVERIFY(!order->canPay() && !order->canSend());
        const int writes = int(puts().size());
        const int moves = operations();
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
        QCOMPARE(operations(), moves);
        for (const QString &slip : itemLines(kitchen()) + itemLines(bar()))
            QVERIFY2(!slip.contains("Pils") && !slip.contains("Espresso"), qPrintable(slip));
        QVERIFY(location().startsWith("/order/mitte/t1"));
    }

    // Both tables of the move are held: the target too, so that this till's own edits there are
    // not taken for the moved cart.
    void bothTablesHeld(const QString &wait) {
        QCOMPARE(TableMoveCheck::seatWaitText(app(), "mitte", "/seat/t1"), wait);
        QCOMPARE(TableMoveCheck::seatWaitText(app(), "/branch/mitte", "t3"), wait);
        QVERIFY(app().unsettledMoves().isUnsettled("mitte", "t3"));
        QVERIFY(!app().unsettledMoves().isUnsettled("mitte", "t2"));
    }

    void useFakeTimers(AppServices &services) {
        auto fake = std::make_unique<FakeTimerSource>(&env->clock());
        timers = fake.get();
        services.useTimers(std::move(fake));
    }

    // The till is killed and started again on the same files; staff sign in again.
    void restartTheTill() {
        router.reset();
        env->restartServices([this](AppServices &services) { useFakeTimers(services); });
        connect(&app().messages(), &MessageCenter::currentChanged, this, [this] {
            if (env && app().messages().showing())
                messages.append(app().messages().message());
        });
        signIn();
    }

    // The cart of `seat` in the backend now gets a unit from another till.
    void anotherTillAdds(const QString &seat, const QString &product) {
        const std::optional<Cart> cart = await(app().cartService().getCart(seat));
        QVERIFY(cart);
        QList<CartItem> items = cart->items;
        CartItem added = items.first();
        added.productId = product;
        added.productName = QStringLiteral("Kleiner Brauner");
        added.quantity = 1;
        added.printedQuantity = 1;
        items.append(added);
        await(app().cartService().updateCart(cart->id, items));
    }

    QStringList productsAt(const QString &seat) {
        QStringList products;
        for (const QJsonValue &cart : backend().state().value("carts").toArray()) {
            if (cart["seatId"].toString() == seat) {
                for (const QJsonValue &item : cart["items"].toArray())
                    products.append(item["productId"].toString());
            }
        }
        return products;
    }

    // The move's entry as the record keeps it on disk.
    bool entryOnDisk() {
        QFile file(app().unsettledRequests().filePath());
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(entryKey.toUtf8());
    }

private slots:
    void init() {
        setUpRoad();
        QVERIFY(branchPrinter.isListening() || branchPrinter.start() != 0);
        useFakeTimers(app());
        app().apiClient().setTimeouts(2000ms, 300ms);
        setPosSettings("printer-only", false);
    }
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
        QVERIFY(!app().unsettledMoves().isUnsettled("mitte", "t3"));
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

    // The till is killed while its move is on its way (the backend holds it) and started again
    // on the same files. It holds both tables at once, with the time of the re-read, and reads
    // them then (at once when the move had landed before the start); it never sends the move
    // again. What was on its way is held from its send: on the order screen and from the map.
    void aRestartInTheMiddleKeepsTheHold_data() {
        QTest::addColumn<QString>("from");   // order, map
        QTest::addColumn<QString>("landed"); // before the restart, after it, never
        for (const char *from : {"order", "map"}) {
            QTest::addRow("%s, moved before the restart: found at the start", from) << QString(from) << "before";
            QTest::addRow("%s, moved after the restart: found at the re-read", from) << QString(from) << "late";
            QTest::addRow("%s, never moved: not moved at the re-read", from) << QString(from) << "never";
        }
    }
    void aRestartInTheMiddleKeepsTheHold() {
        QFETCH(QString, from);
        QFETCH(QString, landed);
        // A till that waits 30 s for its reply: killed long before it gives up.
        app().apiClient().setTimeouts(2000ms, 30000ms);
        backend().setFault(operationsPath, FakeFault::heldUntilActedOn());
        OrderScreenState *order = startTheMove(from);
        QTRY_COMPARE(operations(), 1);
        QTRY_VERIFY(order->moveBeingChecked());
        QCOMPARE(order->seatHoldText(), sendingText);
        QVERIFY(!order->canPay());
        bothTablesHeld(sendingText);
        QVERIFY(entryOnDisk());
        if (landed == "before")
            backend().actOnHeld();

        restartTheTill();
        // Sent at 12:00:00, a limit of 30 s: read again at 12:01:05.
        const QString wait =
            QStringLiteral("Umbuchen von Tisch 1 zu Tisch 3 wird noch geprüft – bitte bis 12:01:05 Uhr warten");
        if (landed == "before") {
            QTRY_COMPARE(shown().message(), moved);
            QVERIFY(!app().unsettledMoves().isUnsettled("mitte", "t1"));
        } else {
            bothTablesHeld(wait);
            order = openOrderScreen();
            QCOMPARE(order->cartItemCount(), 2);
            takesNothingWhileChecked(order, wait);
            if (landed == "late")
                backend().actOnHeld();
            timers->advance(64s);
            QTest::qWait(50);
            QVERIFY(order->moveBeingChecked());
            QVERIFY(!messages.contains(moved) && !messages.contains(notMoved));
            timers->advance(2s);
            QTRY_VERIFY(!order->moveBeingChecked());
            QTRY_COMPARE(shown().message(), landed == "late" ? moved : notMoved);
            QTRY_VERIFY(!order->isLoadingCart());
            QCOMPARE(order->cartItemCount(), landed == "late" ? 0 : 2);
        }
        QCOMPARE(shown().actionLabel(), QStringLiteral("OK"));
        QCOMPARE(seatOf("cart-t1"), landed == "never" ? QStringLiteral("/seat/t1") : QStringLiteral("/seat/t3"));
        QCOMPARE(operations(), 1);
        QVERIFY(!entryOnDisk());
    }

    // The case: a move from the map that the backend refuses (the table was paid at
    // another till meanwhile) is never said to be moved; on this till the table could not be
    // paid in that window, since the move held it from its send.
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

    // A move whose re-reads kept failing ends unchecked with a message that stays; its table
    // then asks "Zuerst prüfen" before it is moved again. "Abbrechen" sends nothing, "Geprüft"
    // ends the entry and the move goes. An answer given after the entry ended meanwhile sends
    // nothing; one given after it changed asks anew.
    void aMoveThatCouldNotBeCheckedAsksFirst_data() {
        QTest::addColumn<QString>("meanwhile"); // what happens to the entry while staff are asked
        QTest::newRow("nothing: Geprüft lets the move go") << "nothing";
        QTest::newRow("ended: the answer sends nothing") << "ended";
        QTest::newRow("changed: asked anew") << "changed";
    }
    void aMoveThatCouldNotBeCheckedAsksFirst() {
        QFETCH(QString, meanwhile);
        backend().setFault(operationsPath, FakeFault::heldUntilActedOn());
        OrderScreenState *order = startTheMove("order");
        QTRY_VERIFY(shown().message().startsWith("Fehler beim Umbuchen: Keine eindeutige Antwort vom Server."));
        QTRY_VERIFY(!order->isLoadingCart());
        backend().setFault(cartPath, FakeFault::answering(503));
        timers->advance(6s);
        QTest::qWait(100);
        QVERIFY(order->moveBeingChecked());
        timers->advance(10min);
        // Before the requests started by the bound go out: the table is read again as it is.
        backend().clearFault(cartPath);
        backend().clearFault(operationsPath);
        QTRY_VERIFY(!order->moveBeingChecked());
        QTRY_COMPARE(shown().message(), QStringLiteral("Umbuchen von Tisch 1 zu Tisch 3 konnte nicht geprüft "
                                                       "werden – bitte unter „Rechnungen“ prüfen"));
        QTRY_VERIFY(!order->isLoadingCart());
        QCOMPARE(order->cartItemCount(), 2);

        order->openTransferDialog();
        ConfirmDialogState *question = nullptr;
        QTRY_VERIFY((question = app().dialogs().top<ConfirmDialogState>()) != nullptr);
        QCOMPARE(question->title(), QStringLiteral("Zuerst prüfen"));
        QVERIFY2(question->text().contains("„Umbuchen von Tisch 1 zu Tisch 3“"), qPrintable(question->text()));
        question->cancel();
        QTest::qWait(50);
        QVERIFY(!app().dialogs().top());
        QVERIFY(app().unsettledRequests().find(entryKey));

        order->openTransferDialog();
        QTRY_VERIFY((question = app().dialogs().top<ConfirmDialogState>()) != nullptr);
        if (meanwhile == "ended") {
            QVERIFY(app().unsettledRequests().settle(entryKey));
        } else if (meanwhile == "changed") {
            UnsettledRequest entry = *app().unsettledRequests().find(entryKey);
            entry.askReason = UnsettledRequest::AskReason::otherServer;
            QVERIFY(app().unsettledRequests().write(entry));
        }
        question->confirm();
        if (meanwhile == "ended") {
            QTest::qWait(50);
            QVERIFY(!app().dialogs().top());
            QCOMPARE(operations(), 1);
            return;
        }
        if (meanwhile == "changed") {
            ConfirmDialogState *again = nullptr;
            QTRY_VERIFY((again = app().dialogs().top<ConfirmDialogState>()) != nullptr && again != question);
            QVERIFY(again->text().contains("Server gewechselt"));
            QVERIFY(app().unsettledRequests().find(entryKey));
            again->confirm();
        }
        QTRY_VERIFY(app().dialogs().top<SeatPickerDialogState>());
        QVERIFY(!app().unsettledRequests().find(entryKey));
        app().dialogs().top<SeatPickerDialogState>()->choose("/seat/t3", "Tisch 3");
        QTRY_COMPARE(operations(), 2);
        QTRY_COMPARE(seatOf("cart-t1"), QStringLiteral("/seat/t3"));
        QTRY_VERIFY(location().startsWith("/map/mitte"));
    }
};

} // namespace tst_table_move_check

QTEST_MAIN(tst_table_move_check::TestTableMoveCheck)
#include "tst_table_move_check.moc"
