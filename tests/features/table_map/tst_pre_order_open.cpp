// Opening a pre-order from the map: the load into its cart (body, only 200 counts, the polls for
// the filled cart, the seat id encoded in the poll), order entry for its seat or customer, the
// details for closed pre-orders and those without seat and customer, a double tap, a map left
// while loading; the two filter menus and the date picker writing the preferences; the demo
// backend's pre-orders and its load copying items once.
#include "core/app_services.h"
#include "core/network/plain_http_client.h"
#include "core/providers/map_data_provider.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/routing/app_router.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "fake_timer_source.h"
#include "features/table_map/pre_order_date_picker_state.h"
#include "features/table_map/pre_order_details_dialog_state.h"
#include "features/table_map/table_map_preferences.h"
#include "features/table_map/table_map_screen_state.h"
#include "core/dialogs/dialog_service.h"
#include "test_env.h"

#include <QTest>

namespace tst_pre_order_open {

using namespace std::chrono_literals;

namespace {
// Runs the table map screen against a scripted backend, from the tap on a pre-order to the page
// the router ends on. Before each test, init builds a fresh environment, resets the scripted
// answers and seeds branch b1; openMap then brings up a settled map, and the test acts on it. The
// two routes read loadReply, cartFromPoll and polls at request time, so a test sets these first
// and acts afterwards. Results are read from the router's location, the recorded requests, the
// dialogs and the preferences. As loading, navigation and dialogs finish through the event loop,
// the checks mostly retry or follow a short wait.
const QString loadPath = QStringLiteral("/api/pos/pre-orders/load-to-cart");
// Recorded requests are looked up by path alone: a poll carrying ?seatId=... is still found under
// this value.
const QString cartPath = QStringLiteral("/api/pos/cart");

// Adds to the list the backend already holds under the key and keeps its entries. A missing key
// reads as an empty array, so the first append creates the list.
void append(FakeBackend &backend, const QString &key, const QJsonArray &entries) {
    QJsonArray list = backend.state().value(key).toArray();
    for (const QJsonValue &entry : entries)
        list.append(entry);
    // value() handed out a copy, so the longer list has to be stored back or the backend would not
    // see the new entries.
    backend.state()[key] = list;
}

// Builds a seat of the pre-order section from a short key: "vo-seat" becomes id "/seat/vo-seat"
// and name "Vorbestellung vo-seat". What differs between cases, such as the target seat, the
// customer or the status, comes in through fields.
QJsonObject preOrderSeat(const QString &key, const QString &preOrderId, const QJsonObject &fields) {
    QJsonObject seat{{"id", "/seat/" + key}, {"name", "Vorbestellung " + key}, {"section", "b1-pre-orders-bookings"},
                     {"preOrderId", preOrderId}};
    // insert replaces a value that is already there, so a field with the same key as one of the
    // defaults wins over it.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        seat.insert(it.key(), it.value());
    return seat;
}
} // namespace

// Qt Test calls init and cleanup around each test function, and around each data row, so no row
// sees the requests, preferences or poll count of the one before.
class TestPreOrderOpen : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Declared after env and therefore destroyed before it: the screen state is built on the
    // router and bound to env's services, which must still be there when the router goes.
    std::unique_ptr<AppRouter> router;
    // The scripted backend: the load's answer, and the poll from which the cart is there.
    FakeResponse loadReply;
    // Zero means the cart never comes, whatever the number of polls.
    int cartFromPoll = 0;
    int polls = 0;

    // Seeds one ordinary table and seven pre-orders, p1 to p7, which between them cover a prefixed
    // and a bare seat id, a customer, both, neither, and the two closed statuses.
    // storedDateThatDoesNotParse counts these seven, so another pre-order here changes its
    // expected numbers.
    void seedBranch() {
        append(env->backend(), "branches", {QJsonObject{{"id", "/branch/b1"}, {"name", "Filiale Eins"}}});
        append(env->backend(), "sections",
               {QJsonObject{{"id", "b1-gastraum"}, {"name", "Gastraum"}, {"branch", "/branch/b1"}},
                QJsonObject{{"id", "b1-pre-orders-bookings"}, {"name", "Vorbestellungen"}, {"branch", "/branch/b1"}}});
        append(env->backend(), "seats",
               {QJsonObject{{"id", "/seat/b1-t1"}, {"name", "Tisch 1"}, {"section", "b1-gastraum"}},
                preOrderSeat("vo-seat", "p1", {{"preOrderSeatId", "/seat/12"}, {"preOrderStatus", "confirmed"}}),
                preOrderSeat("vo-bare", "p2", {{"preOrderSeatId", "12"}}),
                preOrderSeat("vo-customer", "p3", {{"preOrderCustomerId", "/customer/7"}}),
                preOrderSeat("vo-both", "p4", {{"preOrderSeatId", "/seat/30"}, {"preOrderCustomerId", "/customer/8"}}),
                preOrderSeat("vo-none", "p5", {{"preOrderStatus", "ready"}}),
                preOrderSeat("vo-done", "p6", {{"preOrderSeatId", "/seat/12"}, {"preOrderStatus", "completed"}}),
                preOrderSeat("vo-off", "p7", {{"preOrderSeatId", "/seat/12"}, {"preOrderStatus", "cancelled"}})});
        // The lambda captures this and returns the member as it is when the request arrives, so a
        // reply assigned after init still takes effect.
        env->backend().route("POST", loadPath, [this](const FakeRequest &) { return loadReply; });
        env->backend().route("GET", cartPath, [this](const FakeRequest &) {
            // Counted before the comparison, so polls are numbered from 1: with cartFromPoll at 3,
            // the first two get a null cart and the third gets the cart.
            ++polls;
            // The test for zero is needed on its own, because polls < 0 is never true and the cart
            // would otherwise be there at the first poll.
            if (cartFromPoll == 0 || polls < cartFromPoll)
                return FakeResponse::json(QJsonObject{{"cart", QJsonValue::Null}});
            // The cart has an empty item list, and the tests still expect it to end the polling:
            // what counts is that the cart is no longer null.
            return FakeResponse::json(QJsonObject{{"cart", QJsonObject{{"id", "c1"}, {"seatId", "/seat/12"}, {"items", QJsonArray()}}}});
        });
    }

    // Returns a map that has its data and is no longer loading, so that later requests and log
    // lines belong to the test's own action. The caller does not own the returned pointer. Each
    // call replaces the router, so a state from an earlier call must not be used again.
    TableMapScreenState *openMap(PreOrderCartLoad::Options options = {}, const QString &branch = "b1") {
        router = std::make_unique<AppRouter>(
            RedirectInputs{true, RouteSession{true, false, QString("/branch/" + branch), QString("s-anna")}});
        router->start();
        router->go("/map/" + branch);
        auto *state = new TableMapScreenState(router.get());
        // Branch, page and poll options go in before bind, which connects the state to the
        // services and so starts the work that needs them.
        state->setBranchId(branch);
        state->setPage(router->currentPage());
        state->setPreOrderLoadOptions(options);
        state->bind(env->services());
        // QTRY_VERIFY leaves its function with a plain return when it fails, which does not
        // compile in a function that returns a pointer. The lambda gives it a void function to
        // leave. After a failure openMap carries on, but the test is already marked as failed.
        [&] { QTRY_VERIFY(env->services().mapDataProvider().peek(branch).hasData()); }();
        QTest::qWait(20); // the reload after the first frame
        // Having data is not enough here: during a reload the old data can be present while
        // isLoading is true.
        [&] { QTRY_VERIFY(!env->services().mapDataProvider().peek(branch).isLoading); }();
        return state;
    }

    // One millisecond between polls and at most ten of them. The row "no cart in ten polls"
    // depends on the ten.
    static PreOrderCartLoad::Options quickPolls() { return PreOrderCartLoad::Options{1ms, 10}; }

private slots:
    // The environment comes first because everything below works on it, and seedBranch comes last
    // because it writes to its backend. The default reply is a success with two items for seat 12,
    // so a test that sets only cartFromPoll gets a complete load.
    void init() {
        env = std::make_unique<TestEnv>();
        env->services().useTimers(std::make_unique<FakeTimerSource>(&env->clock()));
        env->services().sharedPreferences().load();
        loadReply = FakeResponse::json(QJsonObject{{"success", true}, {"itemsAdded", 2}, {"seatId", "/seat/12"}});
        cartFromPoll = 0;
        polls = 0;
        seedBranch();
    }
    // Runs after failed tests as well. The router goes first, for the same reason as in the order
    // of the members.
    void cleanup() {
        router.reset();
        env.reset();
    }

    // The load with the keys in order on the plain client's headers, the cart found by the third
    // poll ("900ms"), then order entry for seat 12.
    void loadsPollsAndOpensTheSeat() {
        cartFromPoll = 3;
        TableMapScreenState *map = openMap(); // the default 300 ms between polls
        LogCapture log;
        map->openPreOrder("/seat/vo-seat");
        QTRY_COMPARE_WITH_TIMEOUT(router->currentLocation(), QStringLiteral("/order/b1/12"), 5000);
        const QList<FakeRequest> posts = env->backend().requestsTo(loadPath);
        QCOMPARE(posts.size(), 1);
        // Compared byte for byte, which fixes the key order too. A body written from a QJsonObject
        // would fail, as that sorts its keys and puts branchId first.
        QCOMPARE(posts.first().body, QByteArray("{\"preOrderId\":\"p1\",\"branchId\":\"b1\"}"));
        QCOMPARE(posts.first().header("content-type"), QByteArray("application/json"));
        QCOMPARE(posts.first().header("authorization"), ("Bearer " + env->backend().token()).toUtf8());
        // Exactly three: the polling stops at the poll that finds the cart.
        QCOMPARE(env->backend().requestsTo(cartPath).size(), 3);
        // Three waits of 300 ms make 900, so the wait before the first poll is part of the
        // reported time.
        QVERIFY(log.contains("[PreOrder] Cart ready after 900ms"));
    }

    // The "/seat/" prefix is optional and is dropped from the location, a customer becomes
    // "customer-" plus its id, and for vo-both seat 30 wins over customer 8.
    void opensOrderEntry_data() {
        QTest::addColumn<QString>("seat");
        QTest::addColumn<QString>("location");
        QTest::newRow("bare seat id") << "/seat/vo-bare" << "/order/b1/12";
        QTest::newRow("customer") << "/seat/vo-customer" << "/order/b1/customer-7";
        QTest::newRow("seat and customer: the seat") << "/seat/vo-both" << "/order/b1/30";
    }
    // The location comes from the tapped pre-order and not from the load's reply. The reply names
    // seat 12 in all rows, yet the customer row has to end at customer-7 and the last one at seat
    // 30.
    void opensOrderEntry() {
        QFETCH(QString, seat);
        cartFromPoll = 1;
        TableMapScreenState *map = openMap(quickPolls());
        map->openPreOrder(seat);
        QFETCH(QString, location);
        QTRY_COMPARE(router->currentLocation(), location);
        QCOMPARE(env->backend().requestsTo(loadPath).size(), 1);
    }

    // No failure stops order entry: a cart that never comes (after the tenth poll), a refused
    // load (logged with its body), a load that added nothing (no poll), a reply that is not an
    // object.
    void failuresStillOpenTheSeat_data() {
        // cartFromPoll stays 0 in these rows, so polling that starts at all runs to its limit of
        // ten. An expected count of 0 therefore shows that it never began. An empty logLine means
        // that no particular line is required.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("expectedPolls");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("no cart in ten polls") << 200 << QByteArray("{\"itemsAdded\":2,\"seatId\":\"/seat/12\"}") << 10 << "";
        QTest::newRow("500") << 500 << QByteArray("{\"error\":\"kaputt\"}") << 0
                             << "[PreOrder] Failed to load to cart: {\"error\":\"kaputt\"}";
        // The body would pass with its two items and its seat id, so the missing polls are due to
        // the status alone.
        QTest::newRow("201 is no success") << 201 << QByteArray("{\"itemsAdded\":2,\"seatId\":\"/seat/12\"}") << 0
                                           << "[PreOrder] Failed to load to cart: ";
        QTest::newRow("nothing added") << 200 << QByteArray("{\"itemsAdded\":0,\"seatId\":\"/seat/12\"}") << 0 << "";
        // Three items were added, but without a seat id there is no cart to ask for, so the
        // polling is skipped as if nothing had been added.
        QTest::newRow("no seat id") << 200 << QByteArray("{\"itemsAdded\":3}") << 0 << "";
        QTest::newRow("items added null") << 200 << QByteArray("{\"itemsAdded\":null,\"seatId\":\"/seat/12\"}") << 0 << "";
        // Replies of the wrong shape take another path than refused ones: "Error loading" here,
        // "Failed to load" for a status other than 200.
        QTest::newRow("not an object") << 200 << QByteArray("[1]") << 0 << "[PreOrder] Error loading to cart: ";
        // A number in quotes is not converted. "2" counts as a malformed reply, while null in the
        // row above just counts as nothing added.
        QTest::newRow("items added in text") << 200 << QByteArray("{\"itemsAdded\":\"2\",\"seatId\":\"/seat/12\"}") << 0
                                             << "[PreOrder] Error loading to cart: ";
    }
    void failuresStillOpenTheSeat() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, logLine);
        loadReply = FakeResponse::bytes(body, "application/json", status);
        TableMapScreenState *map = openMap(quickPolls());
        // Starts after openMap, so that lines logged while the map loads cannot satisfy or break
        // the checks below.
        LogCapture log;
        map->openPreOrder("/seat/vo-seat");
        QTRY_COMPARE(router->currentLocation(), QStringLiteral("/order/b1/12"));
        // QTEST compares with the current row's column of that name. The count is final here,
        // since order entry opens only after the polling has ended.
        QTEST(int(env->backend().requestsTo(cartPath).size()), "expectedPolls");
        if (!logLine.isEmpty())
            QVERIFY2(log.contains(logLine), qPrintable(log.lines().join('\n')));
        QVERIFY(!log.contains("Cart ready"));
    }

    // The reply's seat id travels as one encoded query value: it cannot add parameters.
    void pollEncodesTheSeatId() {
        // The odd seat id belongs to the reply only. The tapped seat still points to seat 12,
        // which is why the location below is the plain one.
        loadReply = FakeResponse::json(QJsonObject{{"itemsAdded", 1}, {"seatId", "/seat/12&branchId=x#y"}});
        cartFromPoll = 1;
        TableMapScreenState *map = openMap(quickPolls());
        map->openPreOrder("/seat/vo-seat");
        QTRY_COMPARE(router->currentLocation(), QStringLiteral("/order/b1/12"));
        const QList<FakeRequest> pollRequests = env->backend().requestsTo(cartPath);
        QCOMPARE(pollRequests.size(), 1);
        // The slashes become %2F, & becomes %26, = becomes %3D and # becomes %23. Left as it is,
        // the & would start a second parameter and the # would cut off the rest as a fragment.
        QCOMPARE(pollRequests.first().rawQuery, QStringLiteral("seatId=%2Fseat%2F12%26branchId%3Dx%23y"));
        QCOMPARE(pollRequests.first().query.queryItems(QUrl::FullyDecoded).size(), 1);
        // Decoding gives back the reply's value unchanged, so nothing is lost or encoded twice on
        // the way.
        QCOMPARE(pollRequests.first().query.queryItemValue("seatId", QUrl::FullyDecoded), QStringLiteral("/seat/12&branchId=x#y"));
    }

    // Completed, cancelled, and neither seat nor customer: the details, no request.
    void detailsWithoutRequest_data() {
        // vo-done and vo-off both have a seat, so only their status keeps them from loading.
        // vo-none is the reverse: its status "ready" is open, but there is no place to take the
        // order to.
        QTest::addColumn<QString>("seat");
        QTest::addColumn<QString>("status");
        QTest::newRow("completed") << "/seat/vo-done" << "Abgeschlossen";
        QTest::newRow("cancelled") << "/seat/vo-off" << "Storniert";
        QTest::newRow("neither seat nor customer") << "/seat/vo-none" << "Bereit";
    }
    void detailsWithoutRequest() {
        QFETCH(QString, seat);
        TableMapScreenState *map = openMap();
        DialogService &dialogs = env->services().dialogs();
        map->openPreOrder(seat);
        QTRY_VERIFY(dialogs.top<PreOrderDetailsDialogState>());
        QTEST(dialogs.top<PreOrderDetailsDialogState>()->statusLabel(), "status");
        dialogs.top()->dismiss();
        // Gives a navigation or request that might follow the closing dialog time to happen. The
        // two checks below expect nothing and would pass too early without the wait.
        QTest::qWait(20);
        QCOMPARE(router->currentLocation(), QStringLiteral("/map/b1"));
        QVERIFY(env->backend().requestsTo(loadPath).isEmpty());
    }

    // A second tap while the load runs is ignored: one load, one navigation.
    void doubleTapLoadsOnce() {
        // Has to be in place before the first tap, as it acts on the request that tap sends. The
        // second tap comes about 30 ms later, far inside the 2000.
        env->backend().setFault(loadPath, FakeFault{0, 2000, false, {}}); // still loading at the second tap
        cartFromPoll = 1;
        TableMapScreenState *map = openMap(quickPolls());
        map->openPreOrder("/seat/vo-seat");
        QTest::qWait(30);
        map->openPreOrder("/seat/vo-seat");
        QTRY_COMPARE(router->currentLocation(), QStringLiteral("/order/b1/12"));
        // A second load would show up only after the first navigation, so the count is taken a
        // little later.
        QTest::qWait(300);
        QCOMPARE(env->backend().requestsTo(loadPath).size(), 1);
    }

    // The map left while loading: the load ends, no poll follows and nobody is moved.
    void mapLeftWhileLoading() {
        env->backend().setFault(loadPath, FakeFault{0, 1000, false, {}}); // answered once the map has gone
        // A cart would be there at the first poll, so a poll sent by mistake could also lead to
        // order entry and fail the location check.
        cartFromPoll = 1;
        TableMapScreenState *map = openMap(quickPolls());
        LogCapture log;
        map->openPreOrder("/seat/vo-seat");
        QTest::qWait(30);
        router->go("/settings");
        QTRY_COMPARE(env->backend().requestsTo(loadPath).size(), 1);
        // The delay of 1000 is over by then, so the answer has arrived and had its chance to cause
        // a poll or a navigation.
        QTest::qWait(1500); // past the answer
        QCOMPARE(router->currentLocation(), QStringLiteral("/settings"));
        QVERIFY(env->backend().requestsTo(cartPath).isEmpty());
    }

    // The menus write the preferences; a picked date becomes "date:yyyy-MM-dd"; a dismissed
    // picker changes nothing; the picker offers 1 January 2024 to a year from today.
    void menusWriteThePreferences() {
        // Each choice is checked in the store, not only on the screen state, since a later start
        // of the map reads it from there.
        TableMapScreenState *map = openMap();
        PreferencesStore &store = env->services().preferences();
        map->choosePreOrderStatusFilter("ready");
        QCOMPARE(map->preOrderStatusFilter(), QStringLiteral("ready"));
        QCOMPARE(store.getString(TableMapPreferenceKeys::preOrderStatusFilter), std::optional<QString>("ready"));
        map->choosePreOrderFilter("today");
        QCOMPARE(store.getString(TableMapPreferenceKeys::preOrderFilter), std::optional<QString>("today"));
        // Unknown values are dropped, and the filter chosen before stays in force.
        map->choosePreOrderFilter("somewhen"); // no menu offers it
        QCOMPARE(map->preOrderFilter(), QStringLiteral("today"));

        DialogService &dialogs = env->services().dialogs();
        // This value is a command and not a filter: it opens the picker and is never kept itself,
        // so the filter is still "today" after the cancel below.
        map->choosePreOrderFilter("__pick_date__");
        QTRY_VERIFY(dialogs.top<PreOrderDatePickerState>());
        PreOrderDatePickerState *picker = dialogs.top<PreOrderDatePickerState>();
        QCOMPARE(picker->first(), QDate(2024, 1, 1));
        // Counted as 365 days from the test's clock, not the system's. If a 29 February lies
        // between, the last day is one short of the same date next year.
        QCOMPARE(picker->last(), env->clock().now().addDays(365).date());
        QCOMPARE(picker->selected(), env->clock().now().date());
        picker->cancel();
        QTest::qWait(20);
        QCOMPARE(map->preOrderFilter(), QStringLiteral("today"));

        map->choosePreOrderFilter("__pick_date__");
        QTRY_VERIFY(dialogs.top<PreOrderDatePickerState>());
        // Year, month and day, with months counted from 1: the 3 is March, as the stored
        // "date:2025-03-14" shows.
        dialogs.top<PreOrderDatePickerState>()->select(2025, 3, 14);
        dialogs.top<PreOrderDatePickerState>()->confirm();
        QTRY_COMPARE(map->preOrderFilter(), QStringLiteral("date:2025-03-14"));
        QCOMPARE(store.getString(TableMapPreferenceKeys::preOrderFilter), std::optional<QString>("date:2025-03-14"));
        // Entry 2 of the time menu is the date entry. It shows the date as dd.MM.yyyy, while the
        // preference keeps yyyy-MM-dd.
        QCOMPARE(map->preOrders()->timeMenu().at(2).toMap().value("text").toString(), QStringLiteral("Datum: 14.03.2025"));
        QVERIFY(map->preOrderTimeFiltered());

        // The picker opens on the filter's date.
        map->choosePreOrderFilter("__pick_date__");
        QTRY_VERIFY(dialogs.top<PreOrderDatePickerState>());
        QCOMPARE(dialogs.top<PreOrderDatePickerState>()->selected(), QDate(2025, 3, 14));
        dialogs.top()->dismiss();
        QTest::qWait(20);
    }

    // A stored date that does not parse: no filter, an unmarked "Datum wahlen...", the picker on
    // today.
    void storedDateThatDoesNotParse() {
        // Written before openMap, because the screen takes its filters, room group and section
        // from the store when it starts.
        env->services().preferences().setString(TableMapPreferenceKeys::preOrderFilter, "date:xyz");
        env->services().preferences().setString(TableMapPreferenceKeys::preOrderStatusFilter, "all");
        env->services().preferences().setString(TableMapPreferenceKeys::roomGroup, "__pre-orders__");
        env->services().preferences().setString(TableMapPreferenceKeys::section, "b1-pre-orders-bookings");
        TableMapScreenState *map = openMap();
        QTRY_COMPARE(map->view(), QStringLiteral("map"));
        // All seven seeded pre-orders, the completed and the cancelled one included: status "all"
        // hides none, and the unreadable date does not filter either.
        QCOMPARE(map->preOrders()->rowCount(), 7);
        QCOMPARE(map->preOrders()->summaryText(), QStringLiteral(" · Alle Status — 7 Vorbestellungen"));
        const QVariantMap dateEntry = map->preOrders()->timeMenu().at(2).toMap();
        QCOMPARE(dateEntry.value("text").toString(), QStringLiteral("Datum wahlen..."));
        QCOMPARE(dateEntry.value("marked").toBool(), false);
        map->choosePreOrderFilter("__pick_date__");
        QTRY_VERIFY(env->services().dialogs().top<PreOrderDatePickerState>());
        QCOMPARE(env->services().dialogs().top<PreOrderDatePickerState>()->selected(), env->clock().now().date());
        env->services().dialogs().top()->dismiss();
        QTest::qWait(20);
    }
    // The demo's pre-orders of "mitte" around its evening: the open ones due within the hour and
    // the untimed one are listed first; the load copies a pre-order's items into its table's
    // cart once, and a second load adds nothing.
    void demoPreOrders() {
        // Replaces the environment from init by one without seedBranch. Its fixed routes would
        // otherwise answer the load and the polls in place of the demo backend. Timers and
        // preferences belong to the environment, so their set-up is repeated.
        env = std::make_unique<TestEnv>();
        env->services().useTimers(std::make_unique<FakeTimerSource>(&env->clock()));
        env->services().sharedPreferences().load();
        // Set before the map opens, because which pre-orders are due within the hour, and so the
        // expected order, depends on this time.
        env->clock().set(QDateTime::fromString("2026-12-14T20:00:00.000Z", Qt::ISODateWithMs));
        env->services().preferences().setString(TableMapPreferenceKeys::roomGroup, "__pre-orders__");
        env->services().preferences().setString(TableMapPreferenceKeys::section, "sec-mitte-pre-orders-bookings");
        TableMapScreenState *map = openMap(quickPolls(), "mitte");
        QTRY_COMPARE(map->view(), QStringLiteral("map"));
        QStringList names;
        for (const Seat &seat : map->preOrders()->listed())
            names.append(seat.name);
        QCOMPARE(names, QStringList({"Vorbestellung Tisch 12", "Abholung Hoffmann", "Familie Berger, Tisch 5",
                                     "Telefonbestellung Tisch 3"}));

        map->openPreOrder("/seat/vo-2001");
        QTRY_COMPARE(router->currentLocation(), QStringLiteral("/order/mitte/t5"));
        // Reads the backend's state anew on each call, so the same lambda serves before and after
        // the second load. Without a cart for t5 it returns an empty array, which fails the size
        // check.
        const auto cartLines = [this] {
            for (const QJsonValue &cart : env->backend().state().value("carts").toArray()) {
                if (cart["seatId"].toString() == QLatin1String("/seat/t5"))
                    return cart["items"].toArray();
            }
            return QJsonArray();
        };
        QCOMPARE(cartLines().size(), 4);
        // The sides travel with their item; a copy of the bare product lines would fail here.
        QCOMPARE(cartLines().at(1)["sides"].toArray().at(0)["name"].toString(), QStringLiteral("Bratkartoffeln"));

        // Goes straight to the backend instead of through the map, so that the reply itself can be
        // read.
        const HttpReply again = await(env->services().plainHttp().request(
            "POST", loadPath, "{\"preOrderId\":\"/pre-order/2001\",\"branchId\":\"mitte\"}"));
        QCOMPARE(again.statusCode, 200);
        // The default of -1 tells a missing field from a real 0.
        QCOMPARE(JsonText::parse(again.body).value("itemsAdded", -1), 0);
        QCOMPARE(cartLines().size(), 4);
    }
};

} // namespace tst_pre_order_open

// The class has Q_OBJECT in a .cpp file, so the generated .moc has to be included below it for its
// slots to be found.
QTEST_MAIN(tst_pre_order_open::TestPreOrderOpen)
#include "tst_pre_order_open.moc"
