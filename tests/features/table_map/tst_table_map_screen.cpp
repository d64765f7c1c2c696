// The table map's screen state against the fake backend: the data cycle (cached data at once,
// one reload after the first frame, the 5-second refresh, nothing after closing), the error view
// and its retry, the kiosk and special-bookings hand-overs, the return from order entry, the
// view-state preferences, the working-time tick, the hook on new map data, and closing while work
// is pending.
#include "core/app_services.h"
#include "core/providers/map_data_provider.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/routing/app_router.h"
#include "core/services/cart_service.h"
#include "core/services/time_tracking_notifier.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "fake_timer_source.h"
#include "features/table_map/table_map_preferences.h"
#include "features/table_map/table_map_screen_state.h"
#include "test_env.h"

#include <QSignalSpy>
#include <QTest>

namespace tst_table_map_screen {

using namespace std::chrono_literals;

namespace {
const QString mapPath = QStringLiteral("/api/pos/map-data");

QJsonObject section(const QString &id, const QString &branch, const QString &group = {}, const QString &groupName = {}) {
    QJsonObject s{{"id", id}, {"name", "Raum " + id}, {"branch", "/branch/" + branch}};
    if (!group.isEmpty())
        s.insert("roomGroup", group);
    if (!groupName.isEmpty())
        s.insert("roomGroupName", groupName);
    return s;
}

QJsonObject seat(const QString &key, const QString &name, const QString &sectionId) {
    return QJsonObject{{"id", "/seat/" + key}, {"name", name}, {"section", sectionId}};
}

QJsonObject line() {
    return QJsonObject{{"productId", "p-pils"}, {"productName", "Pils"}, {"quantity", 1}, {"price", 4.8}, {"tax", 20}};
}

QJsonObject cart(const QString &id, const QString &seatKey, const QString &branch, const QString &status, QJsonArray items) {
    return QJsonObject{{"id", id},           {"seatId", "/seat/" + seatKey}, {"branchId", "/branch/" + branch},
                       {"status", status},   {"items", items},               {"createdAt", "2026-12-14T11:00:00.000Z"},
                       {"updatedAt", "2026-12-14T11:00:00.000Z"}};
}

void append(FakeBackend &backend, const QString &key, const QJsonArray &entries) {
    QJsonArray list = backend.state().value(key).toArray();
    for (const QJsonValue &entry : entries)
        list.append(entry);
    backend.state()[key] = list;
}
} // namespace

class TestTableMapScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<AppRouter> router;
    FakeTimerSource *timers = nullptr;

    // Branch b1: room groups rg1 ("Innen": Gastraum, Stube) and rg2 (Saal), the ungrouped Bar;
    // Tisch 2 has an open cart, Tisch 3 an empty one.
    void seedBranch(bool kiosk = false) {
        append(env->backend(), "branches",
               {QJsonObject{{"id", "/branch/b1"}, {"name", "Filiale Eins"}, {"isKiosk", kiosk}}});
        append(env->backend(), "sections",
               {section("b1-gastraum", "b1", "rg1", "Innen"), section("b1-bar", "b1"), section("b1-stube", "b1", "rg1"),
                section("b1-saal", "b1", "rg2")});
        append(env->backend(), "seats",
               {seat("b1-1", "Tisch 1", "b1-gastraum"), seat("b1-2", "Tisch 2", "b1-gastraum"),
                seat("b1-3", "Tisch 3", "b1-gastraum"), seat("b1-bar", "Tresen", "b1-bar"),
                seat("b1-20", "Tisch 20", "b1-saal")});
        append(env->backend(), "carts",
               {cart("c-b1-2", "b1-2", "b1", "checkout", {line()}), cart("c-b1-3", "b1-3", "b1", "active", {})});
    }

    int gets(const QString &branch = "b1") {
        int count = 0;
        for (const FakeRequest &request : env->backend().requestsTo(mapPath))
            count += request.rawQuery == "branchId=" + branch ? 1 : 0;
        return count;
    }

    TableMapScreenState *openMap(const QString &branch = "b1") {
        if (!router) {
            router = std::make_unique<AppRouter>(
                RedirectInputs{true, RouteSession{true, false, QString("/branch/" + branch), QString("s-anna")}});
            router->start();
        }
        router->go("/map/" + branch);
        auto *state = new TableMapScreenState(router.get());
        state->setBranchId(branch);
        state->setPage(router->currentPage());
        state->bind(env->services());
        return state;
    }

    QVariantMap seatNamed(TableMapScreenState *map, const QString &name) {
        for (const QVariant &seat : map->seats()) {
            if (seat.toMap().value("name") == name)
                return seat.toMap();
        }
        return {};
    }

    PreferencesStore &prefs() { return env->services().preferences(); }
    MapDataProvider &provider() { return env->services().mapDataProvider(); }

private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        env->services().sharedPreferences().load();
        auto fake = std::make_unique<FakeTimerSource>(&env->clock());
        timers = fake.get();
        env->services().useTimers(std::move(fake));
    }
    void cleanup() {
        router.reset();
        env.reset();
    }

    // A run's first open loads, reloads after the first frame, then every 5 seconds; closing
    // ends the refresh.
    void firstOpenThenEveryFiveSeconds() {
        seedBranch();
        TableMapScreenState *map = openMap();
        QCOMPARE(map->view(), QStringLiteral("loading"));
        QTRY_COMPARE(map->view(), QStringLiteral("map"));
        QTRY_COMPARE(gets(), 2);
        QVERIFY(map->autoRefreshActive());
        // The stored view state is missing: the first tab and its first (ungrouped) section.
        QCOMPARE(map->selectedRoomGroupId(), std::optional<QString>("rg1"));
        QCOMPARE(map->selectedSectionId(), std::optional<QString>("b1-bar"));
        QVERIFY(!prefs().contains(TableMapPreferenceKeys::roomGroup)); // a fallback is never stored
        QVERIFY(!prefs().contains(TableMapPreferenceKeys::section));

        timers->advance(TableMapScreenState::refreshAtTheLatest);
        QTRY_COMPARE(gets(), 3);
        timers->advance(TableMapScreenState::refreshAtTheLatest);
        QTRY_COMPARE(gets(), 4);

        router->go("/orders/b1");
        QVERIFY(!map->autoRefreshActive());
        timers->advance(20s);
        QTest::qWait(50);
        QCOMPARE(gets(), 4);
        QCOMPARE(timers->activePeriodicTimers(), 0);
    }

    // The root view keeps the map's view between visits: handed the page of a new visit, its
    // state starts over as a new one would. Choices never stored are gone, the stored ones read
    // again, the QR check runs on the data once more, the data reloads a turn later, and the
    // timers run only while the page is shown.
    void aKeptStateStartsOverOnItsNewPage() {
        seedBranch();
        TableMapScreenState *map = openMap();
        int hookRuns = 0;
        map->setMapDataHook([&hookRuns](const MapDataProvider::Value &) { ++hookRuns; });
        QTRY_COMPARE(map->view(), QStringLiteral("map"));
        QTRY_COMPARE(gets(), 2);
        QTRY_COMPARE(hookRuns, 1);
        map->selectSection("b1-gastraum");
        map->selectOpenTablesFilter("b1-gastraum");
        map->preOrders()->setSearch("Meier");
        QSignalSpy reopened(map, &ScreenState::reopened);

        router->go("/order/b1/b1-2");
        QVERIFY(!map->autoRefreshActive());
        QCOMPARE(timers->activePeriodicTimers(), 0);
        prefs().remove(TableMapPreferenceKeys::section);
        prefs().setString(TableMapPreferenceKeys::viewMode, "open");
        timers->advance(10s);
        QTest::qWait(50);
        QCOMPARE(gets(), 2);

        // The reload answers late: the QR check below runs on the data already cached.
        env->backend().setFault(mapPath, FakeFault::delayed(300));
        router->go("/map/b1");
        map->setPage(router->currentPage());
        QCOMPARE(reopened.count(), 1);
        QCOMPARE(map->viewMode(), QStringLiteral("open"));
        QCOMPARE(map->openTablesSectionFilter(), QStringLiteral("all"));
        QCOMPARE(map->preOrders()->search(), QString());
        QVERIFY(map->autoRefreshActive());
        QTRY_COMPARE(map->selectedSectionId(), std::optional<QString>("b1-bar")); // the fallback again
        QTRY_COMPARE(hookRuns, 2);
        QTRY_COMPARE(gets(), 3);
        env->backend().clearFault(mapPath);
        timers->advance(TableMapScreenState::refreshAtTheLatest);
        QTRY_COMPARE(gets(), 4);
    }

    // Reopening: the cached data shows at once and loads once more after the first frame.
    void reopenWithCachedData() {
        seedBranch();
        await(provider().read("b1"));
        QCOMPARE(gets(), 1);
        prefs().setString(TableMapPreferenceKeys::roomGroup, "rg1");
        prefs().setString(TableMapPreferenceKeys::section, "b1-gastraum");
        TableMapScreenState *map = openMap();
        QCOMPARE(map->view(), QStringLiteral("map"));
        QCOMPARE(seatNamed(map, "Tisch 2").value("occupied").toBool(), true);
        QCOMPARE(seatNamed(map, "Tisch 3").value("occupied").toBool(), false); // no lines
        QCOMPARE(map->occupiedCount(), 1);
        QTRY_COMPARE(gets(), 2);
        QTest::qWait(100);
        QCOMPARE(gets(), 2);
    }

    // A read that only began shows nothing new: the map is built again for its answer, not for
    // its start (each visit's fresh read built the map twice in the first frame).
    void aBegunReadBuildsNothing() {
        seedBranch();
        TableMapScreenState *map = openMap();
        QTRY_COMPARE(map->view(), QStringLiteral("map"));
        QTRY_COMPARE(gets(), 2);
        QTest::qWait(50);
        QSignalSpy builds(map, &TableMapScreenState::changed);
        provider().invalidate("b1");
        QCOMPARE(builds.count(), 0);
        QTRY_COMPARE(gets(), 3);
        QTRY_VERIFY(builds.count() > 0);
        QCOMPARE(map->view(), QStringLiteral("map"));
    }

    // A failed refresh replaces the map by the error view until a refresh succeeds; the
    // refresh keeps trying meanwhile.
    void failedRefreshShowsTheErrorUntilASuccess() {
        seedBranch();
        LogCapture log;
        TableMapScreenState *map = openMap();
        QTRY_COMPARE(map->view(), QStringLiteral("map"));
        QTRY_COMPARE(gets(), 2);

        env->backend().setFault(mapPath, FakeFault::answering(503));
        timers->advance(TableMapScreenState::refreshAtTheLatest);
        QTRY_COMPARE(map->view(), QStringLiteral("error"));
        QVERIFY(!map->errorInfo().title.isEmpty());
        QVERIFY(map->errorInfo().isRetryable);
        QVERIFY(log.contains("[TableMapScreen] Error: "));
        QVERIFY(log.contains("[TableMapScreen] Stack: "));

        timers->advance(TableMapScreenState::refreshAtTheLatest);
        QTRY_COMPARE(gets(), 4);
        QCOMPARE(map->view(), QStringLiteral("error"));

        env->backend().clearFault(mapPath);
        timers->advance(TableMapScreenState::refreshAtTheLatest);
        QTRY_COMPARE(map->view(), QStringLiteral("map"));
    }

    // "Erneut versuchen" reloads the map data of every branch read so far.
    void retryRefetchesEveryBranchRead() {
        seedBranch();
        await(provider().read("mitte"));
        env->backend().setFault(mapPath, FakeFault::answering(500));
        TableMapScreenState *map = openMap();
        QTRY_COMPARE(map->view(), QStringLiteral("error"));
        QTRY_COMPARE(gets(), 2);
        env->backend().clearFault(mapPath);
        const int mitteBefore = gets("mitte");

        map->retry();
        QTRY_COMPARE(map->view(), QStringLiteral("map"));
        QCOMPARE(gets(), 3);
        QTRY_COMPARE(gets("mitte"), mitteBefore + 1);
    }

    // Kiosk branches, and branches without seats or sections, go to kiosk order entry; the
    // refresh stays off. The hook still runs for a branch that is not in kiosk mode.
    void kioskHandOver_data() {
        QTest::addColumn<bool>("kioskFlag");
        QTest::addColumn<bool>("withSeats");
        QTest::addColumn<bool>("withSections");
        QTest::newRow("kiosk flag") << true << true << true;
        QTest::newRow("no seats") << false << false << true;
        QTest::newRow("no sections") << false << false << false;
    }
    void kioskHandOver() {
        QFETCH(bool, kioskFlag);
        QFETCH(bool, withSeats);
        QFETCH(bool, withSections);
        append(env->backend(), "branches", {QJsonObject{{"id", "/branch/b1"}, {"name", "Kiosk"}, {"isKiosk", kioskFlag}}});
        if (withSections)
            append(env->backend(), "sections", {section("b1-kasse", "b1")});
        if (withSeats)
            append(env->backend(), "seats", {seat("b1-k", "Kasse", "b1-kasse")});

        TableMapScreenState *map = openMap();
        int hookRuns = 0;
        map->setMapDataHook([&hookRuns](const MapDataProvider::Value &) { ++hookRuns; });
        QTRY_COMPARE(router->currentLocation(), QStringLiteral("/order/b1/kiosk"));
        QCOMPARE(map->view(), QStringLiteral("kiosk"));
        QCOMPARE(hookRuns, kioskFlag ? 0 : 1);
        QCOMPARE(router->pages().size(), 1); // replaced, not pushed
        const int before = gets();
        timers->advance(TableMapScreenState::refreshAtTheLatest);
        QTest::qWait(50);
        QCOMPARE(gets(), before);
    }

    // Only special-booking sections: the start page of the special bookings, no refresh.
    void specialBookingsOnly() {
        append(env->backend(), "branches", {QJsonObject{{"id", "/branch/b1"}, {"name", "Events"}}});
        append(env->backend(), "sections", {section("b1-special-bookings", "b1")});
        append(env->backend(), "seats", {seat("b1-s", "Marketing", "b1-special-bookings")});
        TableMapScreenState *map = openMap();
        QTRY_COMPARE(map->view(), QStringLiteral("specialOnly"));
        QTRY_COMPARE(gets(), 2);
        QVERIFY(!map->autoRefreshActive());
        timers->advance(10s);
        QTest::qWait(50);
        QCOMPARE(gets(), 2);
        QCOMPARE(router->currentLocation(), QStringLiteral("/map/b1"));
    }

    // Order entry saves the lines of an empty cart without a status (which reloads nothing);
    // back on the map, the new page's first-frame reload shows the seat occupied.
    void returnFromOrderEntry() {
        seedBranch();
        prefs().setString(TableMapPreferenceKeys::section, "b1-gastraum");
        prefs().setString(TableMapPreferenceKeys::roomGroup, "rg1");
        TableMapScreenState *map = openMap();
        QTRY_COMPARE(map->view(), QStringLiteral("map"));
        QTRY_COMPARE(gets(), 2);
        QCOMPARE(seatNamed(map, "Tisch 3").value("occupied").toBool(), false);

        map->openSeat("/seat/b1-3");
        QCOMPARE(router->currentLocation(), QStringLiteral("/order/b1/b1-3"));
        CartItem item;
        item.productId = "p-pils";
        item.productName = "Pils";
        item.quantity = 1;
        item.price = 4.8;
        item.tax = 20;
        await(env->services().cartService().updateCart("c-b1-3", {item}));
        QTest::qWait(100);
        QCOMPARE(gets(), 2);

        TableMapScreenState *back = openMap();
        QCOMPARE(seatNamed(back, "Tisch 3").value("occupied").toBool(), false); // the cached data
        QTRY_COMPARE(seatNamed(back, "Tisch 3").value("occupied").toBool(), true);
        QCOMPARE(gets(), 3);
    }

    // The view state as stored: "list" reads as "grid", "plan" stays; a stored section that is
    // gone is replaced without writing; the user's choices are written.
    void viewStatePreferences() {
        seedBranch();
        prefs().setString(TableMapPreferenceKeys::viewMode, "list");
        prefs().setString(TableMapPreferenceKeys::roomGroup, "rg2");
        prefs().setString(TableMapPreferenceKeys::section, "gone");
        TableMapScreenState *map = openMap();
        QCOMPARE(map->viewMode(), QStringLiteral("grid"));
        QTRY_COMPARE(map->selectedSectionId(), std::optional<QString>("b1-bar"));
        QCOMPARE(prefs().getString(TableMapPreferenceKeys::section), std::optional<QString>("gone"));
        QCOMPARE(prefs().getString(TableMapPreferenceKeys::viewMode), std::optional<QString>("list"));

        map->selectTab("rg1");
        QCOMPARE(prefs().getString(TableMapPreferenceKeys::roomGroup), std::optional<QString>("rg1"));
        QCOMPARE(map->selectedSectionId(), std::optional<QString>("b1-gastraum")); // the group's first
        QCOMPARE(map->currentSectionId(), QStringLiteral("b1-gastraum"));
        QCOMPARE(map->seats().size(), 3);

        map->selectSection("b1-stube");
        QCOMPARE(prefs().getString(TableMapPreferenceKeys::section), std::optional<QString>("b1-stube"));
        QCOMPARE(map->view(), QStringLiteral("map"));
        QCOMPARE(map->seats().size(), 0);

        map->setViewMode("plan");
        QCOMPARE(prefs().getString(TableMapPreferenceKeys::viewMode), std::optional<QString>("plan"));
        TableMapScreenState *again = openMap();
        QCOMPARE(again->viewMode(), QStringLiteral("plan"));
        QCOMPARE(again->selectedSectionId(), std::optional<QString>("b1-stube"));
    }

    // The three ways of choosing a tab pick the section differently: the sidebar the group's
    // first regular section (none for a virtual tab), the narrow strip the first section of any
    // kind in the group (or of the virtual tab's kind) without storing it, a chip only the tab.
    void tabChoicesPickSectionsDifferently() {
        seedBranch();
        // A special-booking section that names rg2 as its room group, ahead of the group's Saal.
        QJsonArray sections = env->backend().state().value("sections").toArray();
        sections.insert(0, section("b1-special-bookings", "b1", "rg2"));
        env->backend().state()["sections"] = sections;
        append(env->backend(), "seats", {seat("b1-s", "Marketing", "b1-special-bookings")});
        TableMapScreenState *map = openMap();
        QTRY_COMPARE(map->view(), QStringLiteral("map"));

        map->selectTab("rg2");
        QCOMPARE(map->selectedSectionId(), std::optional<QString>("b1-saal"));
        map->selectTab("__special-bookings__");
        QCOMPARE(map->selectedSectionId(), std::optional<QString>());
        QTRY_COMPARE(map->selectedSectionId(), std::optional<QString>("b1-special-bookings")); // the fallback's
        QCOMPARE(map->currentSectionKind(), QStringLiteral("specialBookings"));
        QVERIFY(!prefs().contains(TableMapPreferenceKeys::section));

        map->selectStripTab("rg2");
        QCOMPARE(map->selectedSectionId(), std::optional<QString>("b1-special-bookings"));
        QCOMPARE(prefs().getString(TableMapPreferenceKeys::roomGroup), std::optional<QString>("rg2"));
        QVERIFY(!prefs().contains(TableMapPreferenceKeys::section));
        map->selectStripTab("rg1");
        QCOMPARE(map->selectedSectionId(), std::optional<QString>("b1-gastraum"));
        map->selectStripTab("__special-bookings__");
        QCOMPARE(map->selectedSectionId(), std::optional<QString>("b1-special-bookings"));
        QVERIFY(!prefs().contains(TableMapPreferenceKeys::section));

        map->selectSection("b1-special-bookings");
        prefs().remove(TableMapPreferenceKeys::roomGroup);
        map->selectChip("__special-bookings__"); // already chosen: nothing changes
        QVERIFY(!prefs().contains(TableMapPreferenceKeys::roomGroup));
        map->selectChip("rg1");
        QCOMPARE(map->selectedRoomGroupId(), std::optional<QString>("rg1"));
        QCOMPARE(map->selectedSectionId(), std::optional<QString>("b1-special-bookings")); // kept for now
        QCOMPARE(prefs().getString(TableMapPreferenceKeys::roomGroup), std::optional<QString>("rg1"));
        QTRY_COMPARE(map->selectedSectionId(), std::optional<QString>("b1-bar"));
    }

    // Section rows carry their occupied/active badge; the tiles their values; a long press
    // reaches the seat menu for an occupied seat only.
    void badgesTilesAndLongPress() {
        seedBranch();
        prefs().setString(TableMapPreferenceKeys::roomGroup, "rg1");
        prefs().setString(TableMapPreferenceKeys::section, "b1-gastraum");
        TableMapScreenState *map = openMap();
        QTRY_COMPARE(map->view(), QStringLiteral("map"));
        QHash<QString, QVariantMap> rows;
        for (const QVariant &row : map->sections())
            rows.insert(row.toMap().value("id").toString(), row.toMap());
        QCOMPARE(rows.value("b1-gastraum").value("badge").toString(), QStringLiteral("1/3"));
        QCOMPARE(rows.value("b1-gastraum").value("busy").toBool(), true);
        QCOMPARE(rows.value("b1-bar").value("badge").toString(), QStringLiteral("0/1"));
        QCOMPARE(rows.value("b1-bar").value("busy").toBool(), false);

        QCOMPARE(map->tiles()->rowCount(), 3);
        const QList<SeatTile> tiles = map->tiles()->tiles();
        QCOMPARE(tiles.at(1).name, QStringLiteral("Tisch 2"));
        QVERIFY(tiles.at(1).occupied);
        QVERIFY(!tiles.at(2).occupied); // a cart without lines

        QSignalSpy menus(map, &TableMapScreenState::seatMenuRequested);
        QStringList hooked;
        map->setSeatMenuHook([&hooked](const Seat &seat, const MapDataProvider::Value &) { hooked.append(seat.name); });
        map->longPressSeat("/seat/b1-1");
        map->longPressSeat("/seat/b1-3");
        QCOMPARE(menus.size(), 0);
        map->longPressSeat("/seat/b1-2");
        QCOMPARE(menus.size(), 1);
        QCOMPARE(hooked, QStringList({"Tisch 2"}));
        QCOMPARE(router->currentLocation(), QStringLiteral("/map/b1"));
        map->openSeat("/seat/b1-1"); // a free seat still opens order entry
        QCOMPARE(router->currentLocation(), QStringLiteral("/order/b1/b1-1"));
    }

    // The logo comes from the fixed path with the bearer token, only when the company settings
    // name one; a failure leaves the placeholder and a console line.
    void companyLogo_data() {
        QTest::addColumn<QString>("logoUrl");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("state");
        QTest::newRow("logo") << "https://elsewhere.example/logo.png" << 0 << "image";
        QTest::newRow("no logo") << "" << 0 << "none";
        QTest::newRow("not found") << "dev" << 404 << "placeholder";
    }
    void companyLogo() {
        QFETCH(QString, logoUrl);
        QFETCH(int, status);
        QFETCH(QString, state);
        seedBranch();
        QJsonObject company = env->backend().state().value("companySettings").toObject();
        company.insert("logoUrl", logoUrl);
        env->backend().state()["companySettings"] = company;
        if (status)
            env->backend().setFault("/api/pos/company-logo", FakeFault::answering(status));
        LogCapture log;
        TableMapScreenState *map = openMap();
        map->loadLogo();
        QTRY_COMPARE(map->logoState(), state);
        QTRY_VERIFY(!env->backend().requestsTo("/api/pos/company-settings").isEmpty());
        QTest::qWait(50);
        const QList<FakeRequest> logos = env->backend().requestsTo("/api/pos/company-logo");
        QCOMPARE(logos.size(), logoUrl.isEmpty() ? 0 : 1);
        if (!logos.isEmpty())
            QCOMPARE(logos.first().header("Authorization"), "Bearer " + env->backend().token().toUtf8());
        QCOMPARE(map->logoSource().startsWith("image://kpos/"), state == "image");
        QCOMPARE(log.contains("[TableMapScreen] Logo load error: "), state == "placeholder");
        QTRY_VERIFY(map->view() == "map"); // the map's own loads have been answered
    }

    // The hook sees each new map data once, a turn after the build, while the map is shown.
    void hookRunsOncePerNewData() {
        seedBranch();
        await(provider().read("b1"));
        TableMapScreenState *map = openMap();
        QList<MapDataProvider::Value> seen;
        map->setMapDataHook([&seen](const MapDataProvider::Value &data) { seen.append(data); });
        QCOMPARE(seen.size(), 0); // a turn later
        QTRY_COMPARE(gets(), 2);
        QTRY_COMPARE(seen.size(), 2); // the cached data, then the reloaded
        QVERIFY(seen.at(0) != seen.at(1));

        map->selectTab("rg2"); // a rebuild on the same data
        QTest::qWait(50);
        QCOMPARE(seen.size(), 2);

        timers->advance(TableMapScreenState::refreshAtTheLatest);
        QTRY_COMPARE(seen.size(), 3);
        QCOMPARE(seen.last()->branch.id, QStringLiteral("/branch/b1"));
    }

    // While clocked in, the drawer's working time is taken anew every minute.
    void workingTimeTick() {
        seedBranch();
        TableMapScreenState *map = openMap();
        QSignalSpy ticks(map, &TableMapScreenState::workingTimeTick);
        timers->advance(60s);
        QCOMPARE(ticks.size(), 0);
        await(env->services().timeTrackingProvider().clockIn("mitte", "s-anna")); // where she works
        QVERIFY(env->services().timeTrackingProvider().isClockedIn());
        timers->advance(60s);
        QCOMPARE(ticks.size(), 1);
        router->go("/orders/b1");
        timers->advance(60s);
        QCOMPARE(ticks.size(), 1);
    }

    // Closing while a load runs and post-frame work (the reload, the kiosk hand-over) waits:
    // nothing crashes and nobody is moved.
    void closingWithPendingWork() {
        append(env->backend(), "branches", {QJsonObject{{"id", "/branch/b1"}, {"name", "Kiosk"}, {"isKiosk", true}}});
        await(provider().read("b1")); // cached: the hand-over is scheduled at once
        env->backend().setFault(mapPath, FakeFault::delayed(150));
        TableMapScreenState *map = openMap();
        QCOMPARE(map->view(), QStringLiteral("kiosk"));
        provider().invalidate("b1"); // a slow load runs
        delete map;
        QTest::qWait(300);
        QCOMPARE(router->currentLocation(), QStringLiteral("/map/b1"));

        // The page leaves while its state lives on: the late work moves nobody either.
        map = openMap();
        router->go("/orders/b1");
        QTest::qWait(300);
        QCOMPARE(router->currentLocation(), QStringLiteral("/orders/b1"));
    }
};

} // namespace tst_table_map_screen

QTEST_MAIN(tst_table_map_screen::TestTableMapScreen)
#include "tst_table_map_screen.moc"
