// Special bookings on the table map: the kinds of the dialog's and the list's tables, the routes
// of a dialog tile and a list card, the start page of a branch with only special bookings (the
// demo's "sonder": kiosk order entry and the selection dialog) and the cards of the
// "Sonderbuchungen" list with their open carts.
#include "core/app_services.h"
#include "core/providers/map_data_provider.h"
#include "core/routing/app_router.h"
#include "core/routing/route_table.h"
#include "features/table_map/special_bookings.h"
#include "features/table_map/special_bookings_dialog_state.h"
#include "features/table_map/table_map_screen_state.h"
#include "core/dialogs/dialog_service.h"
#include "fake_timer_source.h"
#include "test_env.h"

#include <QSignalSpy>
#include <QTest>

namespace tst_special_bookings {

namespace {
QJsonObject line(int quantity) {
    return QJsonObject{{"productId", "p-pils"}, {"productName", "Pils"}, {"quantity", quantity}, {"price", 4.8}, {"tax", 20}};
}

void append(FakeBackend &backend, const QString &key, const QJsonArray &entries) {
    QJsonArray list = backend.state().value(key).toArray();
    for (const QJsonValue &entry : entries)
        list.append(entry);
    backend.state()[key] = list;
}

QStringList column(const QVariantList &rows, const QString &key) {
    QStringList out;
    for (const QVariant &row : rows)
        out.append(row.toMap().value(key).toString());
    return out;
}
} // namespace

class TestSpecialBookings : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<AppRouter> router;

    TableMapScreenState *openMap(const QString &branch) {
        router = std::make_unique<AppRouter>(
            RedirectInputs{true, RouteSession{true, false, QString("/branch/" + branch), QString("s-sonder")}});
        router->start();
        router->go("/map/" + branch);
        auto *state = new TableMapScreenState(router.get());
        state->setBranchId(branch);
        state->setPage(router->currentPage());
        state->bind(env->services());
        return state;
    }

    // The map's own reload after its first frame must be answered before the test ends.
    void settle(const QString &branch) {
        QTest::qWait(20);
        QTRY_VERIFY(!env->services().mapDataProvider().peek(branch).isLoading);
    }

private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        env->services().useTimers(std::make_unique<FakeTimerSource>(&env->clock()));
    }
    void cleanup() {
        router.reset();
        env.reset();
    }

    void kinds_data() {
        QTest::addColumn<QString>("seatId");
        QTest::addColumn<QString>("dialogColour");
        QTest::addColumn<QString>("listColour");
        const QString blue = "#2196F3", green = "#4CAF50", orange = "#FF9800", red = "#F44336", purple = "#9C27B0",
                      pink = "#E91E63", teal = "#009688", amber = "#FFC107", grey = "#9E9E9E";
        QTest::newRow("own consumption") << "/seat/special-eigenverbrauch-3" << blue << blue;
        QTest::newRow("staff and own consumption: the first word of the table") << "personal-eigenverbrauch" << blue << blue;
        QTest::newRow("staff") << "/seat/special-personal-3" << green << green;
        QTest::newRow("breakage, prefixed") << "/seat/special-bruch-3" << orange << red;
        QTest::newRow("tasting") << "probe-1" << purple << purple;
        QTest::newRow("gift") << "special-geschenk" << pink << orange;
        QTest::newRow("voucher") << "voucher-sale" << teal << teal;
        QTest::newRow("deposit return: the dialog's only") << "special-deposit-return" << amber << grey;
        QTest::newRow("none of them") << "/seat/sonstiges" << grey << grey;
        QTest::newRow("upper case is no match") << "special-BRUCH" << grey << grey;
    }
    void kinds() {
        QFETCH(QString, seatId);
        QTEST(SpecialBookings::dialogLook(seatId).color, "dialogColour");
        QTEST(SpecialBookings::listLook(seatId).color, "listColour");
    }

    // The glyphs two places share: own consumption in the dialog takes the drawer's
    // "Rechnungen" glyph, staff the "Benutzer wechseln" glyph in both; gifts and vouchers one
    // glyph in both.
    void sharedGlyphs() {
        QCOMPARE(SpecialBookings::dialogLook("eigenverbrauch").icon, QStringLiteral("receipt_long"));
        QVERIFY(SpecialBookings::listLook("eigenverbrauch").icon != QStringLiteral("receipt_long"));
        QCOMPARE(SpecialBookings::dialogLook("personal").icon, QStringLiteral("group"));
        QCOMPARE(SpecialBookings::listLook("personal").icon, QStringLiteral("group"));
        QCOMPARE(SpecialBookings::dialogLook("geschenk").icon, SpecialBookings::listLook("geschenk").icon);
        QCOMPARE(SpecialBookings::dialogLook("voucher").icon, SpecialBookings::listLook("voucher").icon);
        QVERIFY(SpecialBookings::dialogLook("bruch").icon != SpecialBookings::listLook("bruch").icon);
        QVERIFY(SpecialBookings::dialogLook("x").icon != SpecialBookings::listLook("x").icon);
    }

    void routes_data() {
        QTest::addColumn<QString>("seatId");
        QTest::addColumn<QString>("dialogRoute");
        QTest::addColumn<QString>("listRoute");
        QTest::addColumn<QString>("listSeat"); // the seat order entry gets from the list's route
        QTest::newRow("prefixed") << "/seat/special-bruch-3" << "/order/b1/special-bruch-3" << "/order/b1/special-bruch-3"
                                  << "special-bruch-3";
        QTest::newRow("bare") << "special-bruch-3" << "/order/b1/special-bruch-3" << "/order/b1/special-bruch-3"
                              << "special-bruch-3";
        QTest::newRow("slashes") << "a/b/c" << "/order/b1/c" << "/order/b1/a%2Fb%2Fc" << "a/b/c";
        QTest::newRow("prefix once") << "/seat//seat/x" << "/order/b1/x" << "/order/b1/%2Fseat%2Fx" << "/seat/x";
    }
    void routes() {
        QFETCH(QString, seatId);
        QTEST(SpecialBookings::dialogRoute("b1", seatId), "dialogRoute");
        QTEST(SpecialBookings::listRoute("b1", seatId), "listRoute");
        const std::optional<RouteMatch> opened = RouteTable::match(SpecialBookings::listRoute("b1", seatId));
        QVERIFY(opened);
        QCOMPARE(opened->name, QStringLiteral("order"));
        QTEST(opened->arguments.value("seatId").toString(), "listSeat");
    }

    // The demo's "sonder": one special-bookings section. The start page offers its six active
    // seats in map order (not the inactive one); "Buchung erfassen" opens kiosk order entry.
    void startPageOfTheDemoBranch() {
        TableMapScreenState *map = openMap("sonder");
        QTRY_COMPARE(map->view(), QStringLiteral("specialOnly"));
        QCOMPARE(column(map->specialSeats(), "name"),
                 QStringList({"Eigenverbrauch", "Personalessen", "Bruch/Schwund", "Verkostung", "Marketing", "Pfandretoure"}));
        QCOMPARE(column(map->specialSeats(), "colour").mid(2, 1), QStringList({"#FF9800"}));
        map->openKioskOrder();
        QCOMPARE(router->currentLocation(), QStringLiteral("/order/sonder/kiosk"));
        QCOMPARE(router->pages().size(), 1);
        settle("sonder");
    }

    // A tile closes the dialog and opens order entry for the seat's last segment; "Abbrechen"
    // opens nothing.
    void dialogLeadsToTheSeat() {
        TableMapScreenState *map = openMap("sonder");
        QTRY_COMPARE(map->view(), QStringLiteral("specialOnly"));
        DialogService &dialogs = env->services().dialogs();

        map->showSpecialBookingsDialog();
        QTRY_VERIFY(dialogs.top<SpecialBookingsDialogState>());
        QCOMPARE(dialogs.top<SpecialBookingsDialogState>()->tiles().size(), 6);
        dialogs.top<SpecialBookingsDialogState>()->cancel();
        QTest::qWait(20);
        QCOMPARE(router->currentLocation(), QStringLiteral("/map/sonder"));

        map->showSpecialBookingsDialog();
        QTRY_VERIFY(dialogs.top<SpecialBookingsDialogState>());
        dialogs.top<SpecialBookingsDialogState>()->choose("/seat/special-bruch-sonder");
        QTRY_COMPARE(router->currentLocation(), QStringLiteral("/order/sonder/special-bruch-sonder"));
        QCOMPARE(router->pages().size(), 1);
        settle("sonder");
    }

    // Only the first section's active seats count: seats of a second special section and
    // inactive ones do not; with none left the dialog has no tile.
    void onlyActiveSeatsOfTheFirstSection() {
        append(env->backend(), "branches", {QJsonObject{{"id", "/branch/ev"}, {"name", "Events"}}});
        append(env->backend(), "sections",
               {QJsonObject{{"id", "ev-special-bookings"}, {"name", "Sonder"}, {"branch", "/branch/ev"}},
                QJsonObject{{"id", "ev-special-bookings-2"}, {"name", "Sonder 2"}, {"branch", "/branch/ev"}}});
        append(env->backend(), "seats",
               {QJsonObject{{"id", "/seat/ev-bruch"}, {"name", "Bruch"}, {"section", "ev-special-bookings"}, {"active", false}},
                QJsonObject{{"id", "/seat/ev-probe"}, {"name", "Probe"}, {"section", "ev-special-bookings-2"}}});
        TableMapScreenState *map = openMap("ev");
        QTRY_COMPARE(map->view(), QStringLiteral("specialOnly"));
        QVERIFY(map->specialSeats().isEmpty());
        map->showSpecialBookingsDialog();
        QTRY_VERIFY(env->services().dialogs().top<SpecialBookingsDialogState>());
        QVERIFY(env->services().dialogs().top<SpecialBookingsDialogState>()->tiles().isEmpty());
        env->services().dialogs().top()->dismiss();
        settle("ev");
    }

    // The list of the "Sonderbuchungen" tab beside tables: an open cart's line count and
    // "Offen"; a free seat, a completed cart and an empty one show neither. A card opens order
    // entry for its seat.
    void listCards() {
        append(env->backend(), "branches", {QJsonObject{{"id", "/branch/b1"}, {"name", "Filiale"}}});
        append(env->backend(), "sections",
               {QJsonObject{{"id", "b1-gastraum"}, {"name", "Gastraum"}, {"branch", "/branch/b1"}},
                QJsonObject{{"id", "b1-special-bookings"}, {"name", "Sonderbuchungen"}, {"branch", "/branch/b1"}}});
        append(env->backend(), "seats",
               {QJsonObject{{"id", "/seat/b1-t1"}, {"name", "Tisch 1"}, {"section", "b1-gastraum"}},
                QJsonObject{{"id", "/seat/special-bruch-b1"}, {"name", "Bruch"}, {"section", "b1-special-bookings"}},
                QJsonObject{{"id", "/seat/special-probe-b1"}, {"name", "Probe"}, {"section", "b1-special-bookings"}},
                QJsonObject{{"id", "/seat/special-geschenk-b1"}, {"name", "Marketing"}, {"section", "b1-special-bookings"}},
                QJsonObject{{"id", "a/b/c"}, {"name", "Schräg"}, {"section", "b1-special-bookings"}}});
        const auto cart = [](const QString &seat, const QString &status, const QJsonArray &items) {
            return QJsonObject{{"id", "c-" + seat}, {"seatId", seat}, {"branchId", "/branch/b1"}, {"status", status},
                               {"items", items}, {"createdAt", "2026-12-14T11:00:00.000Z"},
                               {"updatedAt", "2026-12-14T11:00:00.000Z"}};
        };
        append(env->backend(), "carts",
               {cart("special-bruch-b1", "active", {line(2), line(2), line(2)}),
                cart("/seat/special-probe-b1", "completed", {line(1)}), cart("/seat/special-geschenk-b1", "active", {})});
        TableMapScreenState *map = openMap("b1");
        QTRY_COMPARE(map->view(), QStringLiteral("map"));
        map->selectSection("b1-special-bookings");
        QCOMPARE(map->currentSectionKind(), QStringLiteral("specialBookings"));
        const QVariantList cards = map->specialBookingCards();
        QCOMPARE(column(cards, "name"), QStringList({"Bruch", "Probe", "Marketing", "Schräg"}));
        QCOMPARE(column(cards, "occupied"), QStringList({"true", "false", "false", "false"}));
        QCOMPARE(column(cards, "itemsText"), QStringList({"3 Artikel im Warenkorb", "", "", ""}));
        QCOMPARE(column(cards, "colour"), QStringList({"#F44336", "#9C27B0", "#FF9800", "#9E9E9E"}));

        // A poll with the same cards leaves the list alone (a new list scrolls it back up); a
        // changed cart does not.
        QSignalSpy cardsChanged(map, &TableMapScreenState::specialBookingCardsChanged);
        const int loads = env->backend().requestsTo("/api/pos/map-data").size();
        env->services().mapDataProvider().invalidate("b1");
        QTRY_VERIFY(env->backend().requestsTo("/api/pos/map-data").size() > loads);
        QTest::qWait(50);
        QCOMPARE(cardsChanged.count(), 0);
        append(env->backend(), "carts", {cart("a/b/c", "active", {line(1)})});
        env->services().mapDataProvider().invalidate("b1");
        QTRY_COMPARE(column(map->specialBookingCards(), "occupied"), QStringList({"true", "false", "false", "true"}));
        QCOMPARE(cardsChanged.count(), 1);

        map->openSpecialBookingSeat("a/b/c");
        QCOMPARE(router->currentLocation(), QStringLiteral("/order/b1/a%2Fb%2Fc"));
        settle("b1");
    }
};

} // namespace tst_special_bookings

QTEST_GUILESS_MAIN(tst_special_bookings::TestSpecialBookings)
#include "tst_special_bookings.moc"
