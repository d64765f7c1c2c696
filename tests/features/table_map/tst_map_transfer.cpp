// The table map's transfer: the tables offered, their groups and tabs, the search, the grid's
// columns, and the transfer itself (the backend's cart, the map data's active cart when the
// backend has none, the idempotency key, the device's parked cart and the toasts).
#include "core/models/map_data.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/services/unsettled_requests.h"
#include "core/utils/json.h"
#include "core/utils/preferences_store.h"
#include "features/table_map/map_transfer_dialog_state.h"
#include "features/table_map/map_transfer_rules.h"
#include "features/table_map/seat_menu.h"
#include "map_seat_fixture.h"
#include "seat_records.h"

#include <QJsonDocument>

namespace tst_map_transfer {

using namespace MapSeatFixture;

using namespace SeatRecords;

namespace {
QStringList names(const QList<Seat> &seats) {
    QStringList out;
    for (const Seat &s : seats)
        out.append(s.name);
    return out;
}

QStringList names(const QVariantList &rows) {
    QStringList out;
    for (const QVariant &row : rows)
        out.append(row.toMap().value("name").toString());
    return out;
}
} // namespace

class TestMapTransfer : public QObject {
    Q_OBJECT

    Map map;

    QList<FakeRequest> operations() { return map.backend().requestsTo("/api/pos/cart-operations"); }
    PreferencesStore &preferences() { return map.app().sharedPreferences().storeOrPlaceholder(); }

    MapTransferDialogState *openTransfer() {
        map.state->longPressSeat("/seat/12");
        SeatMenuState *menu = nullptr;
        if (!QTest::qWaitFor([&] { return (menu = map.dialogs().top<SeatMenuState>()) != nullptr; }, 2000))
            return nullptr;
        menu->choose(SeatMenu::transfer);
        MapTransferDialogState *dialog = nullptr;
        if (!QTest::qWaitFor([&] { return (dialog = map.dialogs().top<MapTransferDialogState>()) != nullptr; }, 2000))
            return nullptr;
        return dialog;
    }

private slots:
    void init() { map.create(); }
    void cleanup() { map.reset(); }

    // Every other active seat, whatever its section; not the source, not an inactive one.
    void candidates() {
        MapData data;
        data.seats = {seat("/seat/12", "12", "t"), seat("/seat/13", "13", "t", false), seat("/seat/14", "14", "x"),
                      seat("/seat/vo-1", "Vorbestellung", "pre-orders-bookings"), seat("12", "12 bare", "t")};
        QCOMPARE(names(MapTransfer::candidates(data.seats.first(), data)),
                 QStringList({"14", "Vorbestellung", "12 bare"}));
    }

    // Groups by section name, "Hauptbereich" (a section id the map lacks) first, then by code
    // point ("Zelt" before "bar"); within a group the map's order.
    void groups() {
        const QList<Section> sections = {section("s-terrasse", "Terrasse"), section("s-bar", "Bar"),
                                         section("s-zelt", "Zelt"), section("s-klein", "bar")};
        const QList<Seat> seats = {seat("1", "T1", "s-terrasse"), seat("2", "B1", "s-bar"), seat("3", "X1", "gone"),
                                   seat("4", "T2", "s-terrasse"), seat("5", "X2", ""), seat("6", "z", "s-zelt"),
                                   seat("7", "k", "s-klein")};
        const QList<MapTransfer::Group> groups = MapTransfer::groups(seats, sections);
        QStringList groupNames;
        for (const MapTransfer::Group &group : groups)
            groupNames.append(group.name);
        QCOMPARE(groupNames, QStringList({"Hauptbereich", "Bar", "Terrasse", "Zelt", "bar"}));
        QCOMPARE(names(groups.at(0).seats), QStringList({"X1", "X2"}));
        QCOMPARE(names(groups.at(2).seats), QStringList({"T1", "T2"}));
    }

    void search_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("empty finds all") << "" << QStringList({"Tisch 4", "TISCH 5", "T 6"});
        QTest::newRow("ti") << "ti" << QStringList({"Tisch 4", "TISCH 5"});
        QTest::newRow("upper case") << "TI" << QStringList({"Tisch 4", "TISCH 5"});
        QTest::newRow("not trimmed") << "t " << QStringList({"T 6"});
        QTest::newRow("nothing") << "xyz" << QStringList();
    }
    void search() {
        QFETCH(QString, search);
        const QList<Seat> seats = {seat("4", "Tisch 4", "a"), seat("5", "TISCH 5", "a"), seat("6", "T 6", "a")};
        QTEST(names(MapTransfer::filteredSeats(seats, search)), "found");
    }

    void columns_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("599") << 599.0 << 4;
        QTest::newRow("599.5") << 599.5 << 4;
        QTest::newRow("600") << 600.0 << 6;
        QTest::newRow("1280") << 1280.0 << 6;
    }
    void columns() {
        QFETCH(double, width);
        QTEST(MapTransferDialogState::columns(width), "columns");
    }

    // The dialog's tabs, badges, search and empty texts; one group has no tab bar.
    void dialogTabsAndSearch() {
        const QList<Seat> terrasse = {seat("/seat/4", "Tisch 4", "t"), seat("/seat/6", "T 6", "t")};
        const QList<Seat> bar = {seat("/seat/5", "TISCH 5", "b")};
        MapTransferDialogState dialog("12", {{"Bar", bar}, {"Terrasse", terrasse}}, {{"/seat/5", true}});
        QCOMPARE(dialog.title(), QStringLiteral("Tisch 12 umbuchen"));
        QVERIFY(dialog.showsTabs());
        QCOMPARE(dialog.tabNames(), QStringList({"Bar", "Terrasse"}));
        QCOMPARE(dialog.badges(), QVariantList({1, 2}));
        QCOMPARE(dialog.seats().first().toMap().value("occupied").toBool(), true);
        QCOMPARE(dialog.emptyText(), QStringLiteral("Keine Tische"));

        dialog.setSearchText("ti");
        QCOMPARE(dialog.badges(), QVariantList({1, 1}));
        dialog.setCurrentTab(1);
        QCOMPARE(names(dialog.seats()), QStringList({"Tisch 4"}));
        QCOMPARE(dialog.seats().first().toMap().value("occupied").toBool(), false);

        dialog.setSearchText("bar");
        QCOMPARE(dialog.badges(), QVariantList({0, 0}));
        QVERIFY(dialog.seats().isEmpty());
        QCOMPARE(dialog.emptyText(), QStringLiteral("Keine Tische gefunden"));
        QVERIFY(dialog.filteredSeats("Keller").isEmpty());

        MapTransferDialogState single("12", {{"Terrasse", terrasse}}, {});
        QVERIFY(!single.showsTabs());
        QCOMPARE(names(single.seats()), QStringList({"Tisch 4", "T 6"}));
    }

    // Without another active table: a warning toast and no dialog.
    void noOtherTable() {
        QJsonArray seats = map.backend().state().value("seats").toArray();
        for (int i = 0; i < seats.size(); ++i) {
            QJsonObject s = seats.at(i).toObject();
            if (s.value("id").toString() != "/seat/12" && s.value("section").toString().startsWith("b1-")) {
                s.insert("active", false);
                seats[i] = s;
            }
        }
        map.backend().state()["seats"] = seats;
        map.open();
        map.state->longPressSeat("/seat/12");
        QTRY_VERIFY(map.dialogs().top<SeatMenuState>());
        map.dialogs().top<SeatMenuState>()->choose(SeatMenu::transfer);
        QTRY_COMPARE(map.toast(), QStringLiteral("Keine Tische verfügbar"));
        QCOMPARE(map.messages().current()->background, toastStyle(ToastType::Warning).background);
        QVERIFY(!map.dialogs().top());
    }

    // The dialog of the map: the groups of the branch, the customer's seat too.
    void dialogOfTheMap() {
        map.open();
        MapTransferDialogState *dialog = openTransfer();
        QVERIFY(dialog);
        QCOMPARE(dialog->tabNames(), QStringList({"Bar", "Kunden"}));
        QCOMPARE(names(dialog->seats()), QStringList({"14"}));
        dialog->cancel();
        QTest::qWait(20);
        QVERIFY(operations().isEmpty());
    }

    // The backend's cart gives id and version: the cart is read with the seat id encoded as a
    // query value, then the target's (what the move's check compares with, should the reply not
    // come), the transfer carries the idempotency key, the device's parked copy of the cart goes,
    // one reload follows and the toast names both tables.
    void transfer() {
        map.open();
        preferences().setString("cart_b1_12", "{}");
        preferences().setString("cart_b1_14", "{}");
        const int loads = map.mapLoads();
        openTransfer()->choose("/seat/14");
        QTRY_COMPARE(map.toast(), QStringLiteral("Tisch 12 wurde auf 14 umgebucht"));
        QCOMPARE(map.messages().current()->background, toastStyle(ToastType::Success).background);
        const QList<FakeRequest> reads = map.backend().requestsTo("/api/pos/cart");
        QCOMPARE(reads.size(), 2);
        QCOMPARE(reads.first().rawQuery, QStringLiteral("seatId=%2Fseat%2F12"));
        QCOMPARE(reads.last().rawQuery, QStringLiteral("seatId=%2Fseat%2F14"));
        QCOMPARE(operations().size(), 1);
        QCOMPARE(operations().first().body,
                 "{\"operation\":\"transfer\",\"sourceCartId\":\"c1\",\"sourceSeatId\":\"/seat/12\","
                 "\"targetSeatId\":\"/seat/14\",\"staffId\":\"s1\",\"branchId\":\"b1\",\"idempotencyKey\":\"c1_" +
                     c1UpdatedAt.toUtf8() + "\"}");
        QVERIFY(!preferences().contains("cart_b1_12"));
        QVERIFY(preferences().contains("cart_b1_14"));
        map.settle();
        QCOMPARE(map.mapLoads(), loads + 1);
    }

    // A refusal keeps everything and reloads nothing; a refusal because the table changed since
    // the map read it (409) reloads the map. The backend's own words are shown when it gave any.
    // Refused, the move holds neither table. (A reply that proves nothing: tst_table_move_check.)
    void refusedTransfer_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("reloads");
        QTest::newRow("refused") << 400 << QByteArray()
                                 << "Fehler beim Umbuchen: The request returned an invalid status code of 400." << 0;
        QTest::newRow("table changed meanwhile")
            << 409 << QByteArray(R"({"error":"Der Tisch wurde inzwischen geändert – bitte prüfen."})")
            << "Fehler beim Umbuchen: Der Tisch wurde inzwischen geändert – bitte prüfen." << 1;
    }
    void refusedTransfer() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, toast);
        QFETCH(int, reloads);
        map.open();
        preferences().setString("cart_b1_12", "{}");
        map.backend().setFault("/api/pos/cart-operations", FakeFault::answering(status, body));
        const int loads = map.mapLoads();
        openTransfer()->choose("/seat/14");
        QTRY_COMPARE(map.toast(), toast);
        QCOMPARE(map.messages().current()->background, toastStyle(ToastType::Error).background);
        QVERIFY(preferences().contains("cart_b1_12"));
        QVERIFY(!map.app().unsettledRequests().seatHold("b1", "12", {UnsettledKind::move}));
        QVERIFY(!map.app().unsettledRequests().seatHold("b1", "14", {UnsettledKind::move}));
        map.settle();
        QCOMPARE(map.mapLoads(), loads + reloads);
    }

    // Without a backend cart the map data's active cart gives id and version, never an earlier
    // completed cart of the seat listed before it.
    void fallbackIsTheActiveCart() {
        const QJsonObject data{
            {"branch", QJsonObject{{"id", "/branch/b1"}, {"name", "Filiale"}}},
            {"sections", QJsonArray{QJsonObject{{"id", "b1-terrasse"}, {"name", "Terrasse"}}}},
            {"seats", QJsonArray{QJsonObject{{"id", "/seat/12"}, {"name", "12"}, {"section", "b1-terrasse"}},
                                 QJsonObject{{"id", "/seat/14"}, {"name", "14"}, {"section", "b1-terrasse"}}}},
            {"carts", QJsonArray{cart("c0", "/seat/12", "completed", {line("Wein", 1, 9)}, "2026-12-14T12:00:00.000Z"),
                                 cart("c1", "12", "active", {line("Pils", 1, 7.5)})}}};
        map.backend().route("GET", "/api/pos/map-data", [data](const FakeRequest &) { return FakeResponse::json(data); });
        map.backend().route("GET", "/api/pos/cart",
                            [](const FakeRequest &) { return FakeResponse::json(QJsonObject{{"cart", QJsonValue()}}); });
        map.open();
        openTransfer()->choose("/seat/14");
        QTRY_COMPARE(map.toast(), QStringLiteral("Tisch 12 wurde auf 14 umgebucht"));
        const QJsonObject body = operations().first().jsonObject();
        QCOMPARE(body.value("sourceCartId").toString(), QStringLiteral("c1"));
        QCOMPARE(body.value("idempotencyKey").toString(), "c1_" + c1UpdatedAt);
        map.settle();
    }
};

} // namespace tst_map_transfer

QTEST_MAIN(tst_map_transfer::TestMapTransfer)
#include "tst_map_transfer.moc"
