// The table map's seat menu: its texts (the active cart's amount, also behind a completed cart
// of the same seat), the checkout route, the order-entry log, the deletion of the cart with its
// confirmation, its toasts and the map's reload, and a table held by a request whose outcome is
// open (neither moved nor cleared from the menu).
#include "core/models/map_data.h"
#include "core/utils/json.h"
#include "features/order/bonier_protokoll_screen.h"
#include "features/table_map/cart_amounts.h"
#include "features/table_map/seat_menu.h"
#include "features/table_map/map_transfer_dialog_state.h"
#include "features/table_map/seat_tile_model.h"
#include "core/services/unsettled_moves.h"
#include "core/services/unsettled_payments.h"
#include "core/services/unsettled_requests.h"
#include "shared/widgets/confirm_dialog_state.h"
#include "map_seat_fixture.h"

#include <QJsonDocument>

namespace tst_seat_menu {

using namespace MapSeatFixture;

namespace {
MapData mapDataOf(const QJsonArray &carts, const QString &seatId = "/seat/12") {
    const QJsonObject data{{"branch", QJsonObject{{"id", "/branch/b1"}, {"name", "Filiale"}}},
                           {"sections", QJsonArray{QJsonObject{{"id", "b1-terrasse"}, {"name", "Terrasse"}}}},
                           {"seats", QJsonArray{QJsonObject{{"id", seatId}, {"name", "12"}, {"section", "b1-terrasse"}}}},
                           {"carts", carts}};
    return MapData::fromJson(JsonText::parse(QJsonDocument(data).toJson()));
}
} // namespace

class TestSeatMenu : public QObject {
    Q_OBJECT

    Map map;

    SeatMenuState *openMenu(const QString &seatId = "/seat/12") {
        map.state->longPressSeat(seatId);
        SeatMenuState *menu = nullptr;
        if (!QTest::qWaitFor([&] { return (menu = map.dialogs().top<SeatMenuState>()) != nullptr; }, 2000))
            qWarning("no seat menu");
        return menu;
    }

    ConfirmDialogState *askToDelete() {
        SeatMenuState *menu = openMenu();
        if (!menu)
            return nullptr;
        menu->choose(SeatMenu::remove);
        ConfirmDialogState *question = nullptr;
        if (!QTest::qWaitFor([&] { return (question = map.dialogs().top<ConfirmDialogState>()) != nullptr; }, 2000))
            return nullptr;
        return question;
    }

    QList<FakeRequest> clears() { return map.backend().requestsTo("/api/pos/cart/clear-seat"); }

private slots:
    void init() { map.create(); }
    void cleanup() { map.reset(); }

    void amountTexts_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("7.5") << 7.5 << "€ 7.50";
        QTest::newRow("none") << 0.0 << "€ 0.00";
        QTest::newRow("no minus zero") << -0.004 << "€ 0.00";
        QTest::newRow("half away from zero") << 2.675 << "€ 2.68";
        QTest::newRow("no grouping") << 1234.5 << "€ 1234.50";
    }
    void amountTexts() {
        QFETCH(double, amount);
        QTEST(cartAmountText(amount), "text");
    }

    // The header and "Bezahlen" show the cart that occupies the seat: an earlier completed cart
    // of the same seat, or an empty active one, does not make it "€ 0.00".
    void menuTexts_data() {
        QTest::addColumn<QJsonArray>("carts");
        QTest::addColumn<QString>("amount");
        const QJsonObject open = cart("c1", "/seat/12", "active", {line("Pils", 1, 7.5)});
        QTest::newRow("active") << QJsonArray{open} << "€ 7.50";
        QTest::newRow("completed first")
            << QJsonArray{cart("c0", "12", "completed", {line("Wein", 2, 9)}), open} << "€ 7.50";
        QTest::newRow("empty active first") << QJsonArray{cart("c0", "/seat/12", "active", {}), open} << "€ 7.50";
        QTest::newRow("checkout, bare id")
            << QJsonArray{cart("c1", "12", "checkout", {line("Pils", 1, 7.5), line("Brot", 2, 1.25)})} << "€ 10.00";
    }
    void menuTexts() {
        QFETCH(QJsonArray, carts);
        QFETCH(QString, amount);
        const MapData data = mapDataOf(carts);
        const SeatMenu::Values values = SeatMenu::values(data.seats.first(), data);
        QCOMPARE(values.title, QStringLiteral("Tisch 12"));
        QCOMPARE(values.amountText, amount);
        QCOMPARE(values.payText, "Bezahlen (" + amount + ")");
    }

    void checkoutRoute_data() {
        QTest::addColumn<QString>("seatId");
        QTest::addColumn<QString>("location");
        QTest::newRow("prefixed") << "/seat/12" << "/checkout/b1/user/12/12";
        QTest::newRow("bare") << "12" << "/checkout/b1/user/12/12";
        QTest::newRow("one prefix only") << "/seat//seat/x" << "/checkout/b1/user/%2Fseat%2Fx/%2Fseat%2Fx";
    }
    void checkoutRoute() {
        QFETCH(QString, seatId);
        QTEST(SeatMenu::checkoutLocation("b1", seatId), "location");
    }

    // A free seat has no menu; an occupied one shows the menu of its map data.
    void opensOnOccupiedSeatsOnly() {
        map.open();
        map.state->longPressSeat("/seat/14");
        QTest::qWait(20);
        QVERIFY(!map.dialogs().top());
        SeatMenuState *menu = openMenu();
        QVERIFY(menu);
        QCOMPARE(menu->title(), QStringLiteral("Tisch 12"));
        QCOMPARE(menu->payText(), QStringLiteral("Bezahlen (€ 7.50)"));
        menu->dismiss();
        QTest::qWait(20);
        QCOMPARE(map.router->currentLocation(), QStringLiteral("/map/b1"));
    }

    void payGoesToCheckout() {
        map.open();
        openMenu()->choose(SeatMenu::pay);
        QTRY_COMPARE(map.router->currentLocation(), QStringLiteral("/checkout/b1/user/12/12"));
        QCOMPARE(map.router->pages().size(), 1);
    }

    // The log opens over the map with the seat's id as stored; closing it returns to the map.
    void logOpensOverTheMap() {
        map.open();
        openMenu()->choose(SeatMenu::log);
        BonierProtokollScreen *log = nullptr;
        QTRY_VERIFY((log = map.dialogs().top<BonierProtokollScreen>()) != nullptr);
        QCOMPARE(log->seatId(), QStringLiteral("/seat/12"));
        QCOMPARE(log->title(), QStringLiteral("Protokoll - 12"));
        QCOMPARE(log->branchId(), QStringLiteral("b1"));
        QTRY_VERIFY(!log->isLoading());
        log->closePage();
        QTest::qWait(20);
        QCOMPARE(map.router->currentLocation(), QStringLiteral("/map/b1"));
    }

    void cancelSendsNothing() {
        map.open();
        ConfirmDialogState *question = askToDelete();
        QVERIFY(question);
        QCOMPARE(question->title(), QStringLiteral("Warenkorb löschen?"));
        QCOMPARE(question->text(), QStringLiteral("Möchtest du den Warenkorb von Tisch 12 wirklich löschen?"));
        question->cancel();
        QTest::qWait(50);
        QVERIFY(clears().isEmpty());
        QVERIFY(map.toast().isEmpty());
    }

    // "Löschen": the seat's id with its prefix, the success toast, one reload of the map data
    // (through the cart service's change hook) and the tile turns free.
    void deleteClearsTheSeat() {
        map.open();
        QVERIFY(map.state->tiles()->tiles().first().occupied);
        const int loads = map.mapLoads();
        askToDelete()->confirm();
        QTRY_COMPARE(map.toast(), QStringLiteral("Warenkorb von Tisch 12 wurde gelöscht"));
        QCOMPARE(map.messages().current()->background, toastStyle(ToastType::Success).background);
        QCOMPARE(clears().size(), 1);
        QCOMPARE(clears().first().jsonObject(), QJsonObject({{"seatId", "/seat/12"}}));
        map.settle();
        QCOMPARE(map.mapLoads(), loads + 1);
        QTRY_COMPARE(map.state->tiles()->tiles().first().occupied, false);
    }

    void deleteFailureSaysWhy() {
        map.open();
        map.backend().setFault("/api/pos/cart/clear-seat", FakeFault::answering(500));
        const int loads = map.mapLoads();
        askToDelete()->confirm();
        QTRY_COMPARE(map.toast(), QStringLiteral("Fehler beim Löschen: Exception: Failed to clear seat: 500"));
        QCOMPARE(map.messages().current()->background, toastStyle(ToastType::Error).background);
        QTest::qWait(20);
        QCOMPARE(map.mapLoads(), loads);
        QVERIFY(map.state->tiles()->tiles().first().occupied);
    }

    // While a payment, a move or a correction of the table is open (its outcome being checked,
    // as the record of unsettled requests holds it), "Tisch umbuchen" and "Löschen" say its wait
    // and send nothing. "Bezahlen" says a move's wait too (the cart may be at the other table by
    // now); for a payment or a correction it leads to the checkout, which waits its own way. Once
    // it is settled the menu acts again.
    void aHeldTableIsNeitherMovedNorCleared_data() {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("wait");
        QTest::newRow("the checkout's payment") << "payment" << "Zahlung wird noch geprüft – bitte warten";
        QTest::newRow("a payment under the checkout's key") << "marked" << UnsettledPayments::checkingText;
        QTest::newRow("a move to this table")
            << "move" << "Umbuchen von Tisch 14 zu Tisch 12 wird noch geprüft – bitte bis 12:01:05 Uhr warten";
        QTest::newRow("an invoice restored to it")
            << "restore" << "Wiederherstellen von RE-1051 wird noch geprüft – bitte warten";
    }
    void aHeldTableIsNeitherMovedNorCleared() {
        QFETCH(QString, held);
        QFETCH(QString, wait);
        map.open();
        UnsettledRequests &record = map.app().unsettledRequests();
        UnsettledRequest entry;
        entry.branch = "b1";
        entry.seat = "12";
        entry.sentAt = map.env->clock().now();
        entry.recheckAt = entry.sentAt.addSecs(65);
        entry.waitText = wait;
        if (held == "payment") {
            entry.key = "payment|b1|12";
        } else if (held == "marked") {
            entry.key = UnsettledPayments::recordKeyOf("b1", "/seat/12");
        } else if (held == "move") {
            entry.kind = UnsettledKind::move;
            entry.key = UnsettledMoves::entryKeyOf("b1", "/seat/14", "/seat/12");
            entry.seat = "14";
            entry.details = Json{{"targetSeat", "/seat/12"}};
        } else if (held == "restore") {
            entry.kind = UnsettledKind::restore;
            entry.key = "restore|o51";
            entry.invoiceId = "o51";
        }
        QVERIFY(record.write(entry));
        const int reads = int(map.backend().requestsTo("/api/pos/cart").size());

        openMenu()->choose(SeatMenu::transfer);
        QTRY_COMPARE(map.toast(), wait);
        QCOMPARE(map.messages().current()->background, toastStyle(ToastType::Warning).background);
        QVERIFY(!map.dialogs().top<MapTransferDialogState>());
        openMenu()->choose(SeatMenu::remove);
        QTest::qWait(50);
        QVERIFY(!map.dialogs().top<ConfirmDialogState>());
        QCOMPARE(map.toast(), wait);
        QVERIFY(clears().isEmpty());
        QCOMPARE(int(map.backend().requestsTo("/api/pos/cart").size()), reads);
        QVERIFY(map.backend().requestsTo("/api/pos/cart-operations").isEmpty());
        QVERIFY(record.settle(entry.key));
        openMenu()->choose(SeatMenu::remove);
        QTRY_VERIFY(map.dialogs().top<ConfirmDialogState>());
        map.dialogs().top<ConfirmDialogState>()->cancel();
        QTest::qWait(20);
        QVERIFY(record.write(entry));
        map.messages().dismiss();
        openMenu()->choose(SeatMenu::pay);
        if (held == "move") {
            QTRY_COMPARE(map.toast(), wait);
            QTest::qWait(20);
            QCOMPARE(map.router->currentLocation(), QStringLiteral("/map/b1"));
            QVERIFY(record.settle(entry.key));
            openMenu()->choose(SeatMenu::pay);
        }
        QTRY_COMPARE(map.router->currentLocation(), QStringLiteral("/checkout/b1/user/12/12"));
    }

    // A deletion that ends after the map has gone shows nothing.
    void lateResultShowsNothing() {
        map.open();
        map.backend().setFault("/api/pos/cart/clear-seat", FakeFault::delayed(1000)); // answered once the map has gone
        askToDelete()->confirm();
        QTRY_COMPARE(clears().size(), 1);
        map.router->go("/orders/b1");
        QTest::qWait(1500); // past the answer
        QVERIFY(map.toast().isEmpty());
        map.settle();
    }
};

} // namespace tst_seat_menu

QTEST_MAIN(tst_seat_menu::TestSeatMenu)
#include "tst_seat_menu.moc"
