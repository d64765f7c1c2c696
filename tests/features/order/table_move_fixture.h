#pragma once

// A whole-table move of Tisch 1 (two Pils) to Tisch 3 as staff start it on the order screen or the
// table map, on the fake backend with the demo's cart routes and fake timers for the re-reads:
// what the move's tests share (tst_table_move_check, tst_table_move_restart).
#include "core/dialogs/dialog_service.h"
#include "core/providers/map_data_provider.h"
#include "core/services/cart_service.h"
#include "core/services/unsettled_requests.h"
#include "features/order/seat_picker_dialog_state.h"
#include "features/table_map/map_transfer_dialog_state.h"
#include "features/table_map/seat_menu.h"
#include "features/table_map/table_map_screen_state.h"
#include "order_road_fixture.h"
#include "shared/cart/table_move_check.h"

#include <QFile>

namespace TableMoveRoad {

inline const QString operationsPath = QStringLiteral("/api/pos/cart-operations");
// Sent at 12:00:00 on the fake clock; the client gives up after 300 ms: 12:00:00 + 2 × 0.3 s + 5 s.
inline const QString waitText =
    QStringLiteral("Umbuchen von Tisch 1 zu Tisch 3 wird noch geprüft – bitte bis 12:00:05 Uhr warten");
inline const QString sendingText = QStringLiteral("Umbuchen von Tisch 1 zu Tisch 3 läuft – bitte warten");
inline const QString moved =
    QStringLiteral("Geprüft: Der Warenkorb wurde zu Tisch 3 umgebucht. Tisch 1 ist jetzt frei.");
inline const QString notMoved = QStringLiteral("Geprüft: Der Warenkorb wurde nicht umgebucht, er ist weiter an "
                                               "Tisch 1. Er kann jetzt erneut umgebucht werden.");
inline const QString neither = QStringLiteral("Der Warenkorb ist nicht mehr an Tisch 1 und nicht an Tisch 3 "
                                              "angekommen – bezahlt oder geleert? Bitte prüfen.");
inline const QString changedMeanwhile =
    QStringLiteral("Der Tisch wurde inzwischen geändert – bitte den aktuellen Stand prüfen und erneut versuchen.");
inline const QString entryKey = QStringLiteral("move|mitte/t1/t3");

} // namespace TableMoveRoad

class TableMoveFixture : public OrderRoadFixture {
protected:
    FakePrinter branchPrinter;

    MessageCenter &shown() { return app().messages(); }
    int operations() { return int(backend().requestsTo(TableMoveRoad::operationsPath).size()); }

    QString seatOf(const QString &cartId) {
        for (const QJsonValue &cart : backend().state().value("carts").toArray()) {
            if (cart["id"].toString() == cartId)
                return cart["seatId"].toString();
        }
        return {};
    }

    // The move of t1 to Tisch 3 as staff start it on the order screen (which stays open) or on the
    // table map (after which the order screen of t1 is opened), the till waiting `replyLimit` for
    // its reply (from the pick on: the screens load at the usual limits on a busy machine).
    // Returns the order screen of t1.
    OrderScreenState *startTheMove(const QString &from, std::chrono::milliseconds replyLimit = std::chrono::milliseconds(300)) {
        const QJsonArray lines{OrderRoad::line("p-pils", "Pils vom Fass 0,5 l", 4.8, 2, 20, 2)};
        if (from == "order") {
            await(app().mapDataProvider().read("mitte"));
            OrderScreenState *order = open(lines);
            [&] { QTRY_VERIFY(!order->isLoadingCart() && order->seat()); }();
            order->openTransferDialog();
            [&] { QTRY_VERIFY(app().dialogs().top<SeatPickerDialogState>()); }();
            app().apiClient().setTimeouts(std::chrono::milliseconds(2000), replyLimit);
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
        app().apiClient().setTimeouts(std::chrono::milliseconds(2000), replyLimit);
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
    void takesNothingWhileChecked(OrderScreenState *order, const QString &wait = TableMoveRoad::waitText) {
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
        for (const QString &slip : OrderRoad::itemLines(kitchen()) + OrderRoad::itemLines(bar()))
            QVERIFY2(!slip.contains("Pils") && !slip.contains("Espresso"), qPrintable(slip));
        QVERIFY(location().startsWith("/order/mitte/t1"));
    }

    // Both tables of the move are held: the target too, so that this till's own edits there are
    // not taken for the moved cart.
    void bothTablesHeld(const QString &wait) {
        QCOMPARE(TableMoveCheck::seatWaitText(app(), "mitte", "/seat/t1"), wait);
        QCOMPARE(TableMoveCheck::seatWaitText(app(), "/branch/mitte", "t3"), wait);
        QVERIFY(moveHolds("mitte", "t3"));
        QVERIFY(!moveHolds("mitte", "t2"));
    }

    // A move holds the seat, as the screens ask the record.
    bool moveHolds(const QString &branch, const QString &seat) {
        return app().unsettledRequests().seatHold(branch, seat, {UnsettledKind::move}).has_value();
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
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(TableMoveRoad::entryKey.toUtf8());
    }

    void setUpMoves() {
        setUpRoad();
        QVERIFY(branchPrinter.isListening() || branchPrinter.start() != 0);
        useFakeTimers(app());
        setPosSettings("printer-only", false);
    }
};
