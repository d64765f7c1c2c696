// Split bill and table transfer on the order screen against the demo backend: the whole cart
// moved to Tisch 2 (save first, keyed move, map), a refused move kept and tried again, a move
// whose reply does not prove what happened reloaded instead of written back (no unit billed
// twice, no line saved into another seat's cart), the split part paid through the checkout record
// or moved to another seat, one move at a time, the seat picker closed with its screen, the map
// data the dialogs need, and the cart sync paused while the split dialog is open.
#include "core/providers/map_data_provider.h"
#include "core/utils/preferences_store.h"
#include "features/checkout/split_cart_record.h"
#include "features/order/move_rules.h"
#include "features/order/seat_picker_dialog_state.h"
#include "features/order/split_bill_dialog_state.h"
#include "order_road_fixture.h"
#include "core/dialogs/dialog_service.h"

namespace tst_order_split_transfer {

using namespace std::chrono_literals;
using namespace OrderRoad;

namespace {
const QString operationsPath = QStringLiteral("/api/pos/cart-operations");
const QString mapDataPath = QStringLiteral("/api/pos/map-data");
const QString mapDataMissing = QStringLiteral(
    "Tischdaten konnten nicht geladen werden. Bitte warten Sie einen Moment und versuchen Sie es erneut.");

// How a move's reply is spoilt after the backend has carried it out.
enum class Spoilt { gatewayPage, dropped, bodyCut, silent };

FakeFault spoiltReply(Spoilt how) {
    switch (how) {
    case Spoilt::gatewayPage:
        return FakeFault::gatewayPageAfterActing();
    case Spoilt::dropped:
        return FakeFault::droppedAfterActing();
    case Spoilt::bodyCut:
        return FakeFault::bodyCutAfterActing();
    case Spoilt::silent:
        break;
    }
    return FakeFault::silentAfterActing();
}

// The units of each product in the backend's open carts of `seatId` ("2x p-pils"), lines of the
// same product added up.
QStringList unitsAt(FakeBackend &backend, const QString &seatId) {
    QMap<QString, int> units;
    for (const QJsonValue &cart : backend.state().value("carts").toArray()) {
        if (cart["seatId"].toString() != seatId || cart["status"].toString() == "completed")
            continue;
        for (const QJsonValue &item : cart["items"].toArray())
            units[item["productId"].toString()] += item["quantity"].toInt();
    }
    QStringList texts;
    for (auto it = units.cbegin(); it != units.cend(); ++it)
        texts.append(QStringLiteral("%1x %2").arg(it.value()).arg(it.key()));
    return texts;
}

QString cartIdAt(FakeBackend &backend, const QString &seatId) {
    for (const QJsonValue &cart : backend.state().value("carts").toArray()) {
        if (cart["seatId"].toString() == seatId && cart["status"].toString() != "completed")
            return cart["id"].toString();
    }
    return {};
}

QStringList productsAt(const MapData &data, const QString &seatId) {
    QStringList products;
    for (const Cart &cart : data.carts) {
        if (cart.seatId == seatId) {
            for (const CartItem &item : cart.items)
                products.append(QStringLiteral("%1x %2").arg(item.quantity).arg(item.productId));
        }
    }
    return products;
}
} // namespace

class TestOrderSplitTransfer : public OrderRoadFixture {
    Q_OBJECT

    // "PUT /api/pos/cart", "POST /api/pos/cart-operations", ... in the order they came.
    QStringList cartTraffic() {
        QStringList traffic;
        for (const FakeRequest &request : backend().requests()) {
            if (request.path == cartPath || request.path == operationsPath)
                traffic.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path);
        }
        return traffic;
    }

    QList<QJsonObject> operations() {
        QList<QJsonObject> bodies;
        for (const FakeRequest &request : backend().requestsTo(operationsPath))
            bodies.append(request.jsonObject());
        return bodies;
    }

    // The one message that starts with `prefix`, once shown; empty until then (poll it).
    QString shownWith(const QString &prefix) {
        for (const QString &message : std::as_const(messages)) {
            if (message.startsWith(prefix))
                return message;
        }
        app().messages().dismiss();
        return {};
    }

    // Runs the split move of one unit of the Schnitzel line (position 1) or the transfer of the
    // whole cart to `seatId`, as staff do through the dialogs.
    void startMove(OrderScreenState *state, const QString &move, const QString &seatId, const QString &seatName) {
        openPicker(state, move);
        QTRY_VERIFY(picker());
        picker()->choose(seatId, seatName);
    }

    // The seat picker of the split move of the Schnitzel line's one unit, or of the transfer.
    void openPicker(OrderScreenState *state, const QString &move) {
        if (move == "split") {
            state->openSplitDialog();
            QTRY_VERIFY(splitDialog());
            splitDialog()->pick(1);
            splitDialog()->move();
        } else {
            state->openTransferDialog();
        }
        QTRY_VERIFY(picker());
    }

    // The GETs of the seat's cart after the move's POST, each by its seat id.
    QStringList reloadsAfterTheMove() {
        QStringList reloads;
        bool moved = false;
        for (const FakeRequest &request : backend().requests()) {
            moved = moved || request.path == operationsPath;
            if (moved && request.method == "GET" && request.path == cartPath)
                reloads.append(request.query.queryItemValue("seatId", QUrl::FullyDecoded));
        }
        return reloads;
    }

    bool shownStartingWith(const QString &prefix) {
        for (const QString &message : std::as_const(messages)) {
            if (message.startsWith(prefix))
                return true;
        }
        app().messages().dismiss();
        return false;
    }

    // The screen on t1 with its lines loaded and the branch's map data cached, as when the table
    // map opened it.
    OrderScreenState *openWithMap(const QJsonArray &lines, const QString &seat = QStringLiteral("t1")) {
        await(app().mapDataProvider().read("mitte"));
        OrderScreenState *state = open(lines, seat);
        return state;
    }

    SeatPickerDialogState *picker() { return app().dialogs().top<SeatPickerDialogState>(); }
    SplitBillDialogState *splitDialog() { return app().dialogs().top<SplitBillDialogState>(); }

    static QJsonArray twoAndThree() {
        return {line("p-pils", "Pils vom Fass 0,5 l", 4.8, 2, 20, 2),
                line("p-schnitzel", "Wiener Schnitzel vom Kalb", 24.9, 3, 10)};
    }

private slots:
    void init() { setUpRoad(); }
    void cleanup() { tearDownRoad(); }

    // Lines of 2 and 3 units from t1 to Tisch 2: saved, then moved with the key of the saved
    // state, the local copy's key removed, the map opened, and Tisch 2 holds the lines.
    void transferToTableTwo() {
        OrderScreenState *state = openWithMap(twoAndThree());
        QTRY_VERIFY(!state->isLoadingCart());
        QVERIFY(app().preferences().setString("cart_mitte_t1", "[]"));
        std::optional<QString> updatedAtWhenMoved;
        const QMetaObject::Connection watch =
            connect(&backend(), &FakeBackend::requestReceived, this, [&](const FakeRequest &request) {
            if (request.path == operationsPath)
                updatedAtWhenMoved = state->lastKnownUpdatedAt();
        });
        backend().clearLog();

        state->openTransferDialog();
        QTRY_VERIFY(picker());
        QCOMPARE(picker()->title(), QStringLiteral("Tisch umbuchen"));
        QVERIFY(!picker()->input().occupied.contains("/seat/t1"));
        QCOMPARE(picker()->input().occupied.value("/seat/t2"), true);
        picker()->choose("/seat/t2", "Tisch 2");

        QTRY_COMPARE(location(), QStringLiteral("/map/mitte"));
        disconnect(watch);
        QTRY_VERIFY(hasShown("5 Artikel zu Tisch 2 umgebucht"));
        // The save before the move reads the seat's cart first: this screen is alone there. The
        // move then reads Tisch 2's cart, what its check compares with should the reply not come.
        QCOMPARE(cartTraffic(), (QStringList{"GET /api/pos/cart", "PUT /api/pos/cart", "GET /api/pos/cart",
                                             "POST /api/pos/cart-operations"}));
        QCOMPARE(backend().requestsTo(cartPath)[2].rawQuery, QStringLiteral("seatId=%2Fseat%2Ft2"));
        const QJsonObject body = operations().first();
        QCOMPARE(body.value("operation").toString(), QStringLiteral("transfer"));
        QCOMPARE(body.value("sourceSeatId").toString(), QStringLiteral("/seat/t1"));
        QCOMPARE(body.value("targetSeatId").toString(), QStringLiteral("/seat/t2"));
        QCOMPARE(body.value("branchId").toString(), QStringLiteral("/branch/mitte"));
        QCOMPARE(body.value("staffId").toString(), QStringLiteral("u-chef"));
        QVERIFY(updatedAtWhenMoved && *updatedAtWhenMoved != "y"); // the save's, not the load's
        QCOMPARE(body.value("idempotencyKey").toString(), "cart-t1_" + *updatedAtWhenMoved);
        QVERIFY(!app().preferences().contains("cart_mitte_t1"));
        QVERIFY(state->cartItems().isEmpty());

        // The move refreshed the cached map data: Tisch 2 shows the lines, t1 is free.
        QTRY_VERIFY(productsAt(*app().mapDataProvider().peek("mitte").data.value(), "/seat/t2")
                        .contains("3x p-schnitzel"));
        QVERIFY(productsAt(*app().mapDataProvider().peek("mitte").data.value(), "/seat/t2").contains("2x p-pils"));
        QVERIFY(productsAt(*app().mapDataProvider().peek("mitte").data.value(), "/seat/t1").isEmpty());
    }

    // A refusal (the backend's 4xx: nothing moved) keeps lines and screen, says why in the
    // backend's words, reads nothing again, and the next try goes through at once. (A refusal
    // because the table changed meanwhile reads it again: tst_table_move_check.)
    void refusedMoveCanBeRepeated_data() {
        QTest::addColumn<QString>("move");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("done");
        QTest::newRow("transfer") << "transfer" << "Fehler beim Umbuchen: " << "/map/mitte";
        QTest::newRow("split") << "split" << "Fehler beim Splitten: " << "/order/mitte/t1";
    }
    void refusedMoveCanBeRepeated() {
        QFETCH(QString, move);
        QFETCH(QString, prefix);
        QFETCH(QString, done);
        OrderScreenState *state = openWithMap(twoAndThree());
        QTRY_VERIFY(!state->isLoadingCart());
        backend().setFault(operationsPath, FakeFault::answering(400, R"({"error":"Zieltisch ist gesperrt"})"));
        backend().clearLog();
        startMove(state, move, "/seat/t2", "Tisch 2");
        QTRY_VERIFY(!shownWith(prefix).isEmpty());
        QCOMPARE(shownWith(prefix), prefix + "Zieltisch ist gesperrt"); // the backend's own words
        QVERIFY(!state->isTransferring());
        QCOMPARE(state->cartItemCount(), 5);
        QCOMPARE(state->currentCartId(), std::optional<QString>("cart-t1"));
        QVERIFY(location().startsWith("/order/mitte/t1"));
        QVERIFY(reloadsAfterTheMove().isEmpty());
        QCOMPARE(unitsAt(backend(), "/seat/t1"), (QStringList{"2x p-pils", "3x p-schnitzel"}));

        backend().clearFault(operationsPath);
        QTRY_VERIFY(!state->isSplitOpen());
        startMove(state, move, "/seat/t2", "Tisch 2");
        QTRY_COMPARE(operations().size(), 2);
        QTRY_VERIFY(!state->isTransferring() || location() == done);
        QTRY_VERIFY(location().startsWith(done));
    }

    // Another till's unit lands between this screen's save and its move: the demo backend
    // refuses the move, whose key names the version of the save, with its German words. The
    // screen shows them and reads the table again (the other till's unit included), so the next
    // move names what is there; nothing moved.
    void aStaleMoveIsRefusedAndTheTableReadAgain_data() {
        QTest::addColumn<QString>("move");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("transfer") << "transfer" << "Fehler beim Umbuchen: ";
        QTest::newRow("split") << "split" << "Fehler beim Splitten: ";
    }
    void aStaleMoveIsRefusedAndTheTableReadAgain() {
        QFETCH(QString, move);
        QFETCH(QString, prefix);
        OrderScreenState *state = openWithMap(twoAndThree());
        QTRY_VERIFY(!state->isLoadingCart());
        const QStringList atTableTwo = unitsAt(backend(), "/seat/t2");
        openPicker(state, move);
        bool added = false;
        const QObject watching; // the watch ends with this test function
        connect(&backend(), &FakeBackend::requestReceived, &watching, [&](const FakeRequest &request) {
            if (added || request.method != "PUT" || request.path != cartPath)
                return;
            added = true;
            QJsonArray carts = backend().state().value("carts").toArray();
            for (qsizetype i = 0; i < carts.size(); ++i) {
                QJsonObject cart = carts[i].toObject();
                if (cart["id"].toString() != QLatin1String("cart-t1"))
                    continue;
                QJsonArray items = cart["items"].toArray();
                items.append(line("p-espresso", "Espresso", 2.6, 1, 10, 1));
                cart.insert("items", items);
                cart.insert("updatedAt", "2026-12-14T23:59:59.000Z");
                carts.replace(i, cart);
            }
            backend().state()["carts"] = carts;
        });
        backend().clearLog();
        picker()->choose("/seat/t2", "Tisch 2");
        QTRY_VERIFY(!shownWith(prefix).isEmpty());
        QCOMPARE(shownWith(prefix),
                 prefix + "Der Tisch wurde inzwischen geändert – bitte den aktuellen Stand prüfen und erneut versuchen.");
        QCOMPARE(operations().size(), 1);
        QTRY_VERIFY(!state->isLoadingCart());
        QTRY_COMPARE(state->cartItemCount(), 6);
        QVERIFY(!state->isTransferring() && !state->moveBeingChecked());
        QCOMPARE(reloadsAfterTheMove(), QStringList{"/seat/t1"});
        QCOMPARE(unitsAt(backend(), "/seat/t1"), (QStringList{"1x p-espresso", "2x p-pils", "3x p-schnitzel"}));
        QCOMPARE(unitsAt(backend(), "/seat/t2"), atTableTwo);
        QVERIFY(location().startsWith("/order/mitte/t1"));
    }

    // The backend carried the move out but its reply was a gateway's page, never came, came
    // unreadable or not in time: staff are told it may have happened and what to check, the
    // seat's cart is read again by seat id (its id, or none), and the next pick is saved into this
    // seat's own cart. No unit is billed twice and nothing lands in the other seat's cart.
    void uncertainMoveReloadsTheSeat_data() {
        QTest::addColumn<QString>("move");
        QTest::addColumn<int>("spoilt");
        QTest::newRow("transfer, 502 page") << "transfer" << int(Spoilt::gatewayPage);
        QTest::newRow("transfer, connection dropped") << "transfer" << int(Spoilt::dropped);
        QTest::newRow("transfer, no reply in time") << "transfer" << int(Spoilt::silent);
        QTest::newRow("split, 502 page") << "split" << int(Spoilt::gatewayPage);
        QTest::newRow("split, connection dropped") << "split" << int(Spoilt::dropped);
        QTest::newRow("split, body cut") << "split" << int(Spoilt::bodyCut);
    }
    void uncertainMoveReloadsTheSeat() {
        QFETCH(QString, move);
        QFETCH(int, spoilt);
        const bool split = move == "split";
        // Tisch 3 is free: a transferred cart keeps its id there. Tisch 2 holds 2 Schnitzel.
        const QString target = split ? "/seat/t2" : "/seat/t3";
        const QString targetName = split ? "Tisch 2" : "Tisch 3";
        OrderScreenState *state = openWithMap(twoAndThree());
        QTRY_VERIFY(!state->isLoadingCart());
        app().apiClient().setTimeouts(2000ms, 300ms);
        backend().setFault(operationsPath, spoiltReply(Spoilt(spoilt)));
        backend().clearLog();

        startMove(state, move, target, targetName);
        const QString prefix = split ? "Fehler beim Splitten: " : "Fehler beim Umbuchen: ";
        QTRY_VERIFY(!shownWith(prefix).isEmpty());
        const QString hint =
            split ? "Keine eindeutige Antwort vom Server. Die Artikel wurden eventuell trotzdem zu Tisch 2 "
                    "verschoben. Der Warenkorb dieses Tisches wird neu geladen – bitte hier und an Tisch 2 prüfen, "
                    "bevor Sie erneut splitten."
                  : "Keine eindeutige Antwort vom Server. Der Warenkorb wurde eventuell trotzdem zu Tisch 3 "
                    "umgebucht. Die Kasse prüft das bis ";
        QVERIFY2(shownWith(prefix).startsWith(prefix + hint), qPrintable(shownWith(prefix)));
        if (!split) {
            // The seat is read at once and found without the cart: the move is settled as made.
            QTRY_COMPARE(shownWith("Geprüft: "),
                         QStringLiteral("Geprüft: Der Warenkorb wurde zu Tisch 3 umgebucht. Tisch 1 ist jetzt frei."));
            QTRY_VERIFY(!state->moveBeingChecked());
        }
        QTRY_VERIFY(!state->isLoadingCart());
        QVERIFY(!state->isTransferring());
        QVERIFY(location().startsWith("/order/mitte/t1"));
        // By seat id only: after a transfer the screen's reload, the check's read of both tables
        // and the reload once it has settled.
        QTRY_VERIFY(!reloadsAfterTheMove().isEmpty());
        const QStringList reloads = reloadsAfterTheMove();
        const QSet<QString> readSeats = split ? QSet<QString>{"/seat/t1"} : QSet<QString>{"/seat/t1", "/seat/t3"};
        QCOMPARE(QSet<QString>(reloads.cbegin(), reloads.cend()), readSeats);
        if (split)
            QCOMPARE(reloads.size(), 1);
        QCOMPARE(operations().size(), 1);

        // The screen follows the backend: the moved units are gone here, and so is the cart id
        // after a transfer.
        QMap<QString, int> shown;
        for (const LocalCartItem &line : state->cartItems())
            shown[line.productId] += line.quantity;
        QStringList shownTexts;
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            shownTexts.append(QStringLiteral("%1x %2").arg(it.value()).arg(it.key()));
        QCOMPARE(shownTexts, unitsAt(backend(), "/seat/t1"));
        QCOMPARE(state->currentCartId(), split ? std::optional<QString>("cart-t1") : std::nullopt);

        backend().clearFault(operationsPath);
        state->catalogue()->tapProduct("p-espresso");
        QTRY_VERIFY(!puts().isEmpty());
        QTRY_VERIFY(!state->isSaving());
        if (split) {
            QCOMPARE(unitsAt(backend(), "/seat/t1"), (QStringList{"1x p-espresso", "2x p-pils", "2x p-schnitzel"}));
            QCOMPARE(unitsAt(backend(), "/seat/t2"),
                     (QStringList{"1x p-pfand-flasche", "2x p-pils", "3x p-schnitzel", "1x p-wasser"}));
        } else {
            QCOMPARE(unitsAt(backend(), "/seat/t3"), (QStringList{"2x p-pils", "3x p-schnitzel"}));
            QCOMPARE(unitsAt(backend(), "/seat/t1"), QStringList{"1x p-espresso"});
            QVERIFY(cartIdAt(backend(), "/seat/t1") != "cart-t1");
        }
    }

    // "Bezahlen" parks the picked units under the checkout's key and opens the checkout in split
    // mode above; the screen's own cart stays as it was.
    void splitPay_data() {
        QTest::addColumn<QString>("seat");
        QTest::addColumn<int>("picked");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("printed");
        QTest::newRow("all of t1") << "t1" << 3 << "split_cart_mitte_t1"
                                   << "/checkout/mitte/u-chef/sec-gastraum/t1?split=true" << 2;
        QTest::newRow("one of t1") << "t1" << 1 << "split_cart_mitte_t1"
                                   << "/checkout/mitte/u-chef/sec-gastraum/t1?split=true" << 1;
        QTest::newRow("kiosk") << "kiosk" << 1 << "split_cart_mitte_kiosk"
                               << "/checkout/mitte/u-chef/kiosk/kiosk?split=true" << 1;
    }
    void splitPay() {
        QFETCH(QString, seat);
        QFETCH(int, picked);
        QFETCH(QString, key);
        QFETCH(QString, route);
        QFETCH(int, printed);
        OrderScreenState *state = openWithMap({line("p-schnitzel", "Wiener Schnitzel vom Kalb", 24.9, 3, 10, 2)}, seat);
        QTRY_VERIFY(!state->isLoadingCart());
        if (seat == "t1")
            QTRY_VERIFY(state->seat());
        backend().clearLog();
        state->openSplitDialog();
        QTRY_VERIFY(splitDialog());
        for (int i = 0; i < picked; ++i)
            splitDialog()->pick(0);
        splitDialog()->pay();
        QTRY_COMPARE(location(), route);
        QVERIFY(!state->isSplitOpen());
        QCOMPARE(router->pages().size(), 2);

        const std::optional<QString> record = app().preferences().getString(key);
        QVERIFY(record);
        const SplitCartRecord parked = SplitCartRecord::parse(record->toUtf8(), seat, QDateTime::currentDateTime());
        QCOMPARE(parked.cartId, std::optional<QString>("cart-" + seat));
        QCOMPARE(parked.cart.items.size(), 1);
        QCOMPARE(parked.cart.items[0].quantity, picked);
        QCOMPARE(parked.cart.items[0].printedQuantity, std::optional<int>(printed));
        QCOMPARE(state->cartItemCount(), 3);
        QVERIFY(puts().isEmpty());
    }

    // "Umbuchen" of 1 of 3 printed units to Tisch 2: saved first, the moved line carries 1 printed
    // unit, the seat keeps 2 of which 2 printed and saves them after the move.
    void splitMoveToTableTwo() {
        OrderScreenState *state = openWithMap({line("p-pils", "Pils vom Fass 0,5 l", 4.8, 3, 20, 3),
                                               line("p-wasser", "Leitungswasser", 0, 1, 10)});
        QTRY_VERIFY(!state->isLoadingCart());
        backend().clearLog();
        state->openSplitDialog();
        QTRY_VERIFY(splitDialog());
        QVERIFY(state->isSplitOpen());
        splitDialog()->pick(0);
        splitDialog()->move();
        QTRY_VERIFY(picker());
        QCOMPARE(picker()->title(), QStringLiteral("Ziel-Tisch für Split wählen"));
        picker()->choose("/seat/t2", "Tisch 2");
        QTRY_VERIFY(hasShown("1 Artikel zu Tisch 2 verschoben"));
        QTRY_VERIFY(!state->isSplitOpen());
        QVERIFY(!state->isTransferring());
        QVERIFY(location().startsWith("/order/mitte/t1"));

        QCOMPARE(cartTraffic(), (QStringList{"GET /api/pos/cart", "PUT /api/pos/cart", "POST /api/pos/cart-operations",
                                             "GET /api/pos/cart", "PUT /api/pos/cart"}));
        const QJsonObject body = operations().first();
        QCOMPARE(body.value("operation").toString(), QStringLiteral("split"));
        QCOMPARE(body.value("sourceSeatId").toString(), QStringLiteral("/seat/t1"));
        QCOMPARE(body.value("staffId").toString(), QStringLiteral("u-chef"));
        const QJsonArray items = body.value("splitItems").toArray();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0]["quantity"].toInt(), 1);
        QCOMPARE(items[0]["printedQuantity"].toInt(), 1);
        QCOMPARE(state->cartItems().size(), 2);
        QCOMPARE(state->cartItems()[0].quantity, 2);
        QCOMPARE(state->cartItems()[0].printedQuantity, std::optional<int>(2));
        const QJsonArray saved = puts().last().value("items").toArray();
        QCOMPARE(saved[0]["quantity"].toInt(), 2);
        QCOMPARE(saved[0]["printedQuantity"].toInt(), 2);
    }

    // While a move runs, no second one starts: "Splitten" opens no dialog, and "Umbuchen" says to
    // wait instead of offering tables that would move nothing.
    void oneMoveAtATime() {
        OrderScreenState *state = openWithMap(twoAndThree());
        QTRY_VERIFY(!state->isLoadingCart());
        backend().setFault(operationsPath, FakeFault::delayed(1500)); // outlasts the taps below
        startMove(state, "split", "/seat/t2", "Tisch 2");
        QTRY_VERIFY(state->isTransferring());
        QTRY_VERIFY(!picker());
        state->openSplitDialog();
        QVERIFY(!splitDialog());
        state->openTransferDialog();
        QTRY_VERIFY(hasShown(MoveRules::moveRunningText()));
        QVERIFY(!picker());
        await(state->settled());
        QVERIFY(hasShown("1 Artikel zu Tisch 2 verschoben"));
        QVERIFY(!state->isTransferring());
        QVERIFY(!splitDialog());
        QCOMPARE(operations().size(), 1);
        QCOMPARE(operations().first().value("operation").toString(), QStringLiteral("split"));
        QCOMPARE(messages, (QStringList{MoveRules::moveRunningText(), "1 Artikel zu Tisch 2 verschoben"}));
    }

    // The seat picker goes with its screen: once the order screen has left (here the page stack
    // moves on, as after a change of session), no table can be picked for it any more.
    void thePickerGoesWithItsScreen_data() {
        QTest::addColumn<QString>("move");
        QTest::newRow("transfer") << "transfer";
        QTest::newRow("split") << "split";
    }
    void thePickerGoesWithItsScreen() {
        QFETCH(QString, move);
        OrderScreenState *state = openWithMap(twoAndThree());
        QTRY_VERIFY(!state->isLoadingCart());
        const QStringList before = unitsAt(backend(), "/seat/t1");
        openPicker(state, move);
        router->go(RoutePaths::map("mitte"));
        QTRY_VERIFY(!picker());
        await(state->settled());
        QVERIFY(operations().isEmpty());
        QCOMPARE(unitsAt(backend(), "/seat/t1"), before);
    }

    // No map data yet: the message and no dialog, and its first load starts; after a failed load
    // the tap starts a new one, so once the backend answers the next tap opens the dialog.
    void dialogsNeedMapData() {
        OrderScreenState *state = open(twoAndThree());
        QTRY_VERIFY(!state->isLoadingCart());
        backend().setFault(mapDataPath, FakeFault::answering(500));
        state->openSplitDialog();
        QTRY_VERIFY(hasShown(mapDataMissing));
        QVERIFY(!splitDialog());
        QVERIFY(!state->isSplitOpen());
        QTRY_VERIFY(app().mapDataProvider().peek("mitte").hasError());
        QVERIFY(!app().mapDataProvider().peek("mitte").isLoading);

        backend().clearFault(mapDataPath);
        messages.clear();
        state->openTransferDialog();
        QTRY_VERIFY(hasShown("Tischdaten konnten nicht geladen werden."));
        QVERIFY(!picker());
        QTRY_VERIFY(app().mapDataProvider().peek("mitte").hasData());

        state->openTransferDialog();
        QTRY_VERIFY(picker());
        picker()->cancel();
        QTRY_VERIFY(!picker());
        state->openSplitDialog();
        QTRY_VERIFY(splitDialog());
        splitDialog()->cancel();
        QTRY_VERIFY(!state->isSplitOpen());
        QVERIFY(!state->isTransferring());
        QCOMPARE(state->cartItemCount(), 5);
    }

    // With the split dialog open another device's change is not taken over (the picks name lines
    // by position); once it has closed, it is.
    void syncWaitsForTheSplitDialog() {
        OrderScreenState *state = openWithMap(twoAndThree());
        QTRY_VERIFY(!state->isLoadingCart());
        QJsonArray carts = backend().state().value("carts").toArray();
        for (int i = 0; i < carts.size(); ++i) {
            QJsonObject cart = carts[i].toObject();
            if (cart.value("seatId").toString() == "/seat/t1") {
                cart.insert("items", QJsonArray{line("p-pils", "Pils vom Fass 0,5 l", 4.8, 4, 20, 2)});
                cart.insert("updatedAt", "z");
                carts.replace(i, cart);
            }
        }
        backend().state().insert("carts", carts);

        state->openSplitDialog();
        QTRY_VERIFY(splitDialog());
        await(state->presence()->syncCartFromBackend());
        QCOMPARE(state->cartItemCount(), 5);
        splitDialog()->cancel();
        QTRY_VERIFY(!state->isSplitOpen());
        await(state->presence()->syncCartFromBackend());
        QCOMPARE(state->cartItemCount(), 4);
    }
};

} // namespace tst_order_split_transfer

QTEST_MAIN(tst_order_split_transfer::TestOrderSplitTransfer)
#include "tst_order_split_transfer.moc"
