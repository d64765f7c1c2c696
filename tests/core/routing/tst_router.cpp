// The router: redirect rules as one table, every route with its arguments, page keys, the
// navigation verbs, the error page, and the rebuild on a change of session or configured flag.
#include "core/config/server_config_notifier.h"
#include "core/network/api_client.h"
#include "core/routing/app_router.h"
#include "core/routing/app_router_provider.h"
#include "core/routing/route_paths.h"
#include "core/routing/route_session.h"
#include "core/utils/detached.h"
#include "core/utils/log.h"
#include "test_env.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace tst_router {

namespace {
// Builds a session from plain table values. An empty branch or staff leaves the optional unset,
// which is not the same as an id that is an empty string, so a row can write "" for "not
// selected".
RouteSession session(bool user, bool needsBranch, const QString &branch, const QString &staff) {
    RouteSession s;
    s.hasUser = user;
    s.needsBranchSelection = needsBranch;
    if (!branch.isEmpty())
        s.selectedBranchId = branch;
    if (!staff.isEmpty())
        s.selectedStaffId = staff;
    return s;
}

// A complete session: user, branch and staff are all set, so the redirect rules leave ordinary
// targets such as /order/abc/t1 alone.
const RouteSession signedIn = session(true, false, "/branch/abc", "s1");

// A screen's state object whose request outlives the screen.
class SlowScreenState : public QObject {
public:
    // The page is held by a QPointer because it may be deleted while the request is pending. The
    // ApiClient is a plain reference and must outlive this object.
    SlowScreenState(RoutePage *page, ApiClient &api, QObject *parent) : QObject(parent), _page(page), _api(api) {}
    bool followedUp = false;

    QCoro::Task<> loadThenOpenSettings() {
        // The guard has to be taken before the co_await. After it, this may already be deleted,
        // and the coroutine would not notice; self lives in the coroutine's own frame and turns
        // null when the object goes.
        QPointer<SlowScreenState> self(this);
        co_await _api.get("/api/pos/slow");
        if (!self)
            co_return; // the screen is gone: nothing more to do
        followedUp = true;
        // The state object may have outlived its page, so the page is checked separately from
        // self.
        if (_page)
            _page->go("/settings");
    }

private:
    QPointer<RoutePage> _page;
    ApiClient &_api;
};
} // namespace

// Most tests build an AppRouter directly from fixed RedirectInputs, or ask RouteTable and
// decideRedirect without a router, and need no event loop. The last two go through
// AppRouterProvider, which replaces the whole router when its inputs change; there the order of
// signals, deferred deletion and late calls from old pages matters.
class TestRouter : public QObject {
    Q_OBJECT
private slots:
    // The columns configured to staff are the inputs of the rules. When loading is true, the
    // session is passed as absent and the columns user to staff have no effect.
    void redirects_data() {
        QTest::addColumn<bool>("configured");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("user");
        QTest::addColumn<bool>("needsBranch");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("staff");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("reason"); // the first rule's line, "" when silent

        QTest::newRow("not configured: map -> setup")
            << false << false << false << false << "" << "" << "/map/x" << "/server-setup"
            << "ROUTER: Redirecting to /server-setup (not configured)";
        // Without a server both the login and the setup page stay reachable; other targets of a
        // signed-out user lead to the setup page.
        QTest::newRow("not configured: login stays")
            << false << false << false << false << "" << "" << "/login" << "/login" << "";
        QTest::newRow("not configured: setup stays")
            << false << false << false << false << "" << "" << "/server-setup" << "/server-setup" << "";
        // A session that is still loading does not hold the redirect back: it counts as signed
        // out, and the missing server decides.
        QTest::newRow("not configured, loading session: settings -> setup")
            << false << true << false << false << "" << "" << "/settings" << "/server-setup"
            << "ROUTER: Redirecting to /server-setup (not configured)";
        QTest::newRow("signed out: setup -> login")
            << true << false << false << false << "" << "" << "/server-setup" << "/login"
            << "ROUTER: Server already configured, redirecting to /login from server-setup";
        QTest::newRow("signed out: order -> login")
            << true << false << false << false << "" << "" << "/order/abc/t1" << "/login"
            << "ROUTER: Redirecting to /login (not logged in)";
        QTest::newRow("signed out: login stays")
            << true << false << false << false << "" << "" << "/login" << "/login" << "";
        QTest::newRow("loading session counts as signed out")
            << true << true << false << false << "" << "" << "/map/abc" << "/login"
            << "ROUTER: Redirecting to /login (not logged in)";
        // Branch and staff ids count only together with a user; left over alone they give no
        // access to the map.
        QTest::newRow("stored ids without a user: signed out")
            << true << false << false << false << "/branch/abc" << "s1" << "/map/abc" << "/login"
            << "ROUTER: Redirecting to /login (not logged in)";
        // The selected id may have the form /branch/abc, but the map path takes only its last
        // part: /map/abc. The next row shows that a bare abc leads to the same place.
        QTest::newRow("full session: login -> map of the branch key")
            << true << false << true << false << "/branch/abc" << "s1" << "/login" << "/map/abc"
            << "ROUTER: Fully authenticated, redirecting to map from /login";
        QTest::newRow("full session, bare branch id: setup -> map")
            << true << false << true << false << "abc" << "s1" << "/server-setup" << "/map/abc"
            << "ROUTER: Fully authenticated, redirecting to map from /server-setup";
        QTest::newRow("full session: select-staff -> map")
            << true << false << true << false << "/branch/abc" << "s1" << "/select-staff" << "/map/abc"
            << "ROUTER: Fully authenticated, redirecting to map from /select-staff";
        QTest::newRow("full session: settings allowed")
            << true << false << true << false << "/branch/abc" << "s1" << "/settings" << "/settings" << "";
        // The selected branch is abc and the order belongs to xyz: the rules do not compare the
        // branch in the target with the one in the session.
        QTest::newRow("full session: another branch's order allowed")
            << true << false << true << false << "/branch/abc" << "s1" << "/order/xyz/t9" << "/order/xyz/t9" << "";
        QTest::newRow("user without staff -> select-staff")
            << true << false << true << false << "/branch/abc" << "" << "/map/abc" << "/select-staff"
            << "ROUTER: Redirecting to /select-staff (needs staff)";
        // The target already is the page that the missing staff calls for, so it is allowed.
        // Redirecting here would lead to the same page again without end.
        QTest::newRow("user without staff: select-staff stays")
            << true << false << true << false << "/branch/abc" << "" << "/select-staff" << "/select-staff"
            << "ROUTER: User is logged in, allowing navigation to /select-staff";
        QTest::newRow("user without branch -> select-branch")
            << true << false << true << true << "" << "" << "/login" << "/select-branch"
            << "ROUTER: Redirecting to /select-branch (needs branch)";
        QTest::newRow("user without branch: select-branch stays")
            << true << false << true << true << "" << "" << "/select-branch" << "/select-branch"
            << "ROUTER: User is logged in, allowing navigation to /select-branch";
        // No branch is selected, yet there is no redirect to /select-branch: the needsBranch flag
        // decides that, not the missing id. Compare the rows above, where the flag is true.
        QTest::newRow("user with no branches stays on setup")
            << true << false << true << false << "" << "" << "/server-setup" << "/server-setup"
            << "ROUTER: User is logged in, allowing navigation to /server-setup";
        // The same missing server as in the first rows, but with a complete session: the target
        // becomes the map and not the setup page.
        QTest::newRow("signed in without a server: rules for users come first")
            << false << false << true << false << "/branch/abc" << "s1" << "/login" << "/map/abc"
            << "ROUTER: Fully authenticated, redirecting to map from /login";
    }
    void redirects() {
        QFETCH(bool, configured);
        QFETCH(bool, loading);
        QFETCH(bool, user);
        QFETCH(bool, needsBranch);
        QFETCH(QString, branch);
        QFETCH(QString, staff);
        QFETCH(QString, target);
        QFETCH(QString, expected);
        QFETCH(QString, reason);
        // An absent session means "still loading"; a session without a user means "loaded and
        // signed out". The rules treat both alike, but they reach the router as different values.
        RedirectInputs inputs{configured, loading ? std::nullopt
                                                  : std::optional<RouteSession>(session(user, needsBranch, branch, staff))};
        AppRouter router(inputs);
        // Capturing starts after the router is built, so the first line belongs to go and not to
        // the start location.
        LogCapture log;
        router.go(target);
        QCOMPARE(router.currentLocation(), expected);
        const QStringList lines = log.lines();
        QVERIFY(!lines.isEmpty());
        QVERIFY2(lines.first().startsWith("ROUTER: Redirect check - target: " + target + ", isServerConfigured: " +
                                          (configured ? "true" : "false")),
                 qPrintable(lines.first()));
        // Each check writes its line first and the reason, if there is one, directly after it.
        // Without a reason the next line, if any, must already belong to a further check.
        if (reason.isEmpty())
            QVERIFY2(lines.size() == 1 || lines.at(1).startsWith("ROUTER: Redirect check"), qPrintable(lines.join('\n')));
        else
            QCOMPARE(lines.at(1), reason);
    }

    void checkLineNamesEveryFlag() {
        // No router is needed: the decision is a plain result of inputs and target. needsStaff is
        // not passed in but derived: there is a user and a branch but no staff, so it is true.
        const RedirectDecision decision =
            decideRedirect({true, session(true, false, "/branch/abc", "")}, "/map/abc");
        QCOMPARE(decision.checkLine, QStringLiteral("ROUTER: Redirect check - target: /map/abc, isServerConfigured: true, "
                                                    "isLoggedIn: true, needsBranch: false, needsStaff: true"));
    }

    // The whole argument map is compared, so a missing key, an extra key or a value of another
    // type fails the row, for example split as text where a bool is expected.
    void routes_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariantMap>("arguments");
        QTest::newRow("setup") << "/server-setup" << "server-setup" << QVariantMap{};
        QTest::newRow("login") << "/login" << "login" << QVariantMap{};
        QTest::newRow("branch") << "/select-branch" << "select-branch" << QVariantMap{};
        QTest::newRow("staff") << "/select-staff" << "select-staff" << QVariantMap{};
        QTest::newRow("admin") << "/admin-webview" << "admin-webview" << QVariantMap{};
        QTest::newRow("map") << "/map/abc" << "map" << QVariantMap{{"branchId", "abc"}};
        QTest::newRow("order") << "/order/abc/special-bruch-abc" << "order"
                               << QVariantMap{{"branchId", "abc"}, {"seatId", "special-bruch-abc"}};
        // Four segments follow /checkout, but only the first and the last become arguments: abc is
        // the branch and t4 the seat, while u1 and s1 are matched and not passed on. Without a
        // query, split is present as false.
        QTest::newRow("checkout") << "/checkout/abc/u1/s1/t4" << "checkout"
                                  << QVariantMap{{"branch", "abc"}, {"seat", "t4"}, {"split", false}};
        QTest::newRow("checkout split") << "/checkout/abc/u1/s1/t4?split=true" << "checkout"
                                        << QVariantMap{{"branch", "abc"}, {"seat", "t4"}, {"split", true}};
        // The value of split is compared with its case: TRUE is not true and leaves the checkout
        // unsplit.
        QTest::newRow("checkout split upper case") << "/checkout/abc/u1/s1/t4?split=TRUE" << "checkout"
                                                   << QVariantMap{{"branch", "abc"}, {"seat", "t4"}, {"split", false}};
        // Query values arrive decoded, so h%20x becomes "h x", and amount arrives as the number
        // 12.5 and not as text.
        QTest::newRow("checkout qr") << "/checkout/qr?branchId=abc&invoice=R-17&hash=h%20x&amount=12.5" << "checkout-qr"
                                     << QVariantMap{{"branchId", "abc"}, {"invoice", "R-17"}, {"hash", "h x"}, {"amount", 12.5}};
        // Missing query values become empty strings, not missing keys, and an amount that is no
        // number becomes 0.0.
        QTest::newRow("checkout qr amount abc") << "/checkout/qr?amount=abc" << "checkout-qr"
                                                << QVariantMap{{"branchId", ""}, {"invoice", ""}, {"hash", ""}, {"amount", 0.0}};
        // Qt's number parsing accepts nan as a valid double, so a failed conversion alone would
        // not catch it. It needs the same 0.0 as abc, because NaN would spoil each later sum and
        // comparison.
        QTest::newRow("checkout qr amount nan") << "/checkout/qr?amount=nan" << "checkout-qr"
                                                << QVariantMap{{"branchId", ""}, {"invoice", ""}, {"hash", ""}, {"amount", 0.0}};
        // The path is split into segments before it is decoded: %2Fbranch%2Fabc stays one segment
        // and then becomes /branch/abc. Decoding first would give a path with too many segments.
        QTest::newRow("orders") << "/orders/%2Fbranch%2Fabc" << "orders" << QVariantMap{{"branchId", "/branch/abc"}};
        QTest::newRow("closing") << "/closing/abc" << "closing" << QVariantMap{{"branchId", "abc"}};
        QTest::newRow("shift closure") << "/shift-closure/abc" << "shift-closure" << QVariantMap{{"branchId", "abc"}};
        QTest::newRow("expenses") << "/expenses/abc" << "expenses" << QVariantMap{{"branchId", "abc"}};
        QTest::newRow("monitor") << "/monitor/abc" << "monitor" << QVariantMap{{"branchId", "abc"}};
        QTest::newRow("settings") << "/settings" << "settings" << QVariantMap{};
    }
    void routes() {
        QFETCH(QString, location);
        QFETCH(QString, name);
        QFETCH(QVariantMap, arguments);
        const std::optional<RouteMatch> match = RouteTable::match(location);
        QVERIFY(match);
        QCOMPARE(match->name, name);
        QCOMPARE(match->arguments, arguments);
        // The match keeps the location as it was asked for, with query and escapes; only the
        // arguments are decoded.
        QCOMPARE(match->location, location);
        QVERIFY(match->screenUrl.startsWith("qrc:/Kelvarion/Pos/features/"));
        // mid(3) cuts "qrc" off the URL and leaves the form ":/Kelvarion/...", which QFile can
        // look up among the resources.
        QVERIFY(QFile::exists(match->screenUrl.mid(3))); // every route has its view
    }

    void unknownLocationsShowTheErrorPage_data() {
        QTest::addColumn<QString>("location");
        QTest::newRow("no such route") << "/nope";
        // An empty segment is no branch id, so the trailing slash alone does not match the map
        // route.
        QTest::newRow("missing parameter") << "/map/";
        // Three segments instead of four: the route does not match with one part left out.
        QTest::newRow("checkout short") << "/checkout/abc/u1/t4";
    }
    void unknownLocationsShowTheErrorPage() {
        QFETCH(QString, location);
        // The session is loaded but signed out. An unknown location still shows the error page and
        // does not end at /login, so a wrong path is not hidden by a redirect.
        AppRouter router({true, std::optional<RouteSession>(RouteSession{})});
        LogCapture log;
        router.go(location);
        RoutePage *page = router.currentPage();
        QCOMPARE(page->name(), QStringLiteral("error"));
        QCOMPARE(page->errorText(), "no routes for location: " + location);
        QVERIFY(log.contains("[Router] Navigation error: no routes for location: " + location));
        // "Zurück zum Start": through the rules to what the session calls for.
        page->go("/server-setup");
        // The server is configured and nobody is signed in, so the way from the error page to the
        // setup page ends at /login.
        QCOMPARE(router.currentLocation(), QStringLiteral("/login"));
    }

    // With a refresh value the key is built from branch, seat and that value: abc, t1 and 1 give
    // order_abc_t1_1. A new value thus means a new page for the same seat. Without one, the key is
    // the location itself.
    void orderPageKeyFollowsRefresh() {
        AppRouter router({true, signedIn});
        router.go("/order/abc/t1?refresh=1");
        RoutePage *first = router.currentPage();
        QCOMPARE(first->pageKey(), QStringLiteral("order_abc_t1_1"));
        router.go("/order/abc/t1?refresh=2");
        RoutePage *second = router.currentPage();
        QVERIFY(second != first);
        QCOMPARE(second->pageKey(), QStringLiteral("order_abc_t1_2"));
        // The old page can still be read through its plain pointer because dropped pages are
        // deleted later, from the event loop, which does not run in this test.
        QVERIFY(!first->isActive());

        router.go("/order/abc/t1");
        RoutePage *plain = router.currentPage();
        QCOMPARE(plain->pageKey(), QStringLiteral("/order/abc/t1"));
        router.go("/order/abc/t1");
        QCOMPARE(router.currentPage(), plain); // same location, same page: its screen stays
        QVERIFY(plain->isActive());
    }

    // Built locations keep each id in one segment and read back as the same arguments.
    void builtPathsRoundTrip() {
        QCOMPARE(RoutePaths::map("mitte"), QStringLiteral("/map/mitte"));
        QCOMPARE(RoutePaths::order("mitte", "t2"), QStringLiteral("/order/mitte/t2"));
        // The refresh value is optional; only when given does it add the query.
        QCOMPARE(RoutePaths::order("b1", "special-eigenverbrauch-b1", QString("7")),
                 QStringLiteral("/order/b1/special-eigenverbrauch-b1?refresh=7"));
        const QString prefixed = RoutePaths::order("/branch/mitte", "/seat/t 1?#%");
        // Slashes, the space and the characters ?, # and % are all escaped. An open ? or # would
        // end the path early and cut the seat id short; an open % could be taken for the start of
        // an escape.
        QCOMPARE(prefixed, QStringLiteral("/order/%2Fbranch%2Fmitte/%2Fseat%2Ft%201%3F%23%25"));
        const auto match = RouteTable::match(prefixed);
        QVERIFY(match);
        QCOMPARE(match->name, QStringLiteral("order"));
        QCOMPARE(match->arguments.value("branchId").toString(), QStringLiteral("/branch/mitte"));
        QCOMPARE(match->arguments.value("seatId").toString(), QStringLiteral("/seat/t 1?#%"));
        QCOMPARE(RoutePaths::checkout("mitte", "u1", "sec-gastraum", "t2", true),
                 QStringLiteral("/checkout/mitte/u1/sec-gastraum/t2?split=true"));
    }

    void goPushPop() {
        AppRouter router({true, signedIn});
        QSignalSpy changes(&router, &AppRouter::stackChanged);
        router.go("/map/abc");
        router.push("/settings");
        router.push("/order/abc/t1");
        QCOMPARE(router.pages().size(), 3);
        QCOMPARE(router.currentLocation(), QStringLiteral("/order/abc/t1"));
        RoutePage *order = router.currentPage();
        // This page is deleted further down while the test still asks for it, so it is watched by
        // a QPointer.
        QPointer<RoutePage> settings = router.pages().at(1);

        settings->pop(); // not on top: a screen only closes itself
        QCOMPARE(router.pages().size(), 3);
        order->pop();
        QCOMPARE(router.currentLocation(), QStringLiteral("/settings"));
        QVERIFY(!order->isActive());

        router.push("/settings"); // the same location twice on one stack: two pages, two keys
        QCOMPARE(router.pages().size(), 3);
        // Equal locations need different keys here, or the two pages could not be told apart by
        // key.
        QVERIFY(router.pages().at(1)->pageKey() != router.pages().at(2)->pageKey());

        router.go("/map/abc"); // back to the page below: kept, everything above goes
        QCOMPARE(router.pages().size(), 1);
        QCOMPARE(router.currentLocation(), QStringLiteral("/map/abc"));
        router.pop(); // the last page stays
        QCOMPARE(router.pages().size(), 1);
        QVERIFY(settings && !settings->isActive());
        // Runs the pending deferred deletions at once; the test has no running event loop that
        // would do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!settings); // dropped pages are deleted once the event loop comes round

        // The full session turns /login into /map/abc, which is pushed above the map already
        // there: the same location twice, hence two pages.
        router.push("/login"); // pushing passes the rules too
        QCOMPARE(router.currentLocation(), QStringLiteral("/map/abc"));
        QCOMPARE(router.pages().size(), 2);
        // After the first go six calls change the stack: the pushes of settings and order, the pop
        // of order, the second push of settings, the go back to the map and the last push. The pop
        // of the covered page and the pop of the last page change nothing.
        QVERIFY(changes.size() >= 6);
    }

    // A new router for every session value and every flip of the flag, on the next turn of the
    // event loop; a new address alone keeps the router.
    void providerRebuilds() {
        TestEnv env;
        ServerConfigNotifier &config = env.services().serverConfig();
        FixedRouteSessionSource sessionSource;
        AppRouterProvider provider(sessionSource, config);
        // No address is configured yet, so the first router starts on the setup page.
        QCOMPARE(provider.router()->currentLocation(), QStringLiteral("/server-setup"));
        QSignalSpy rebuilt(&provider, &AppRouterProvider::routerChanged);

        await(config.setServerUrl(env.backend().baseUrl()));
        QCOMPARE(rebuilt.size(), 0); // never inside the caller's turn
        QTRY_COMPARE(rebuilt.size(), 1);
        QCOMPARE(provider.router()->currentLocation(), QStringLiteral("/login"));

        // The flag was already true and stays true. The short wait lets the event loop run, so a
        // wrongly queued rebuild would show in the count.
        await(config.setServerUrl("http://127.0.0.1:1"));
        QTest::qWait(20);
        QCOMPARE(rebuilt.size(), 1);

        // QPointers, because both the old router and its page are to be deleted during the test.
        QPointer<AppRouter> old = provider.router();
        QPointer<RoutePage> oldPage = old->currentPage();
        bool oldPageAliveAtSwitch = false;
        bool oldPageActiveAtSwitch = true;
        QString locationAfterLateFollowUp;
        // The handler runs during the switch itself and records what a view would find at that
        // moment: the old page still exists but is no longer active. It writes to local variables,
        // so it is disconnected right after the rebuild it is meant for.
        const auto watch = connect(&provider, &AppRouterProvider::routerChanged, this, [&] {
            oldPageAliveAtSwitch = bool(oldPage); // still there for the view to let go of it
            oldPageActiveAtSwitch = oldPage && oldPage->isActive();
            if (oldPage)
                oldPage->go("/settings"); // a late follow-up of the old page is dropped
            locationAfterLateFollowUp = provider.router()->currentLocation();
        });
        // This first value alone would lead to /select-branch. As both are set before the event
        // loop runs again, only the second one builds a router, and the count goes from 1 to 2.
        sessionSource.set(session(true, true, "", ""));
        sessionSource.set(signedIn); // two changes in one turn: one new router, the latest value
        QTRY_COMPARE(rebuilt.size(), 2);
        disconnect(watch);
        QCOMPARE(provider.router()->currentLocation(), QStringLiteral("/map/abc"));
        QVERIFY(oldPageAliveAtSwitch);
        QVERIFY(!oldPageActiveAtSwitch);
        QCOMPARE(locationAfterLateFollowUp, QStringLiteral("/map/abc"));
        // The old router and its page go only now, after the switch, so a view still holding them
        // during routerChanged does not touch freed objects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!old);
        QVERIFY(!oldPage);

        sessionSource.set(signedIn); // an equal value is still a new value
        QTRY_COMPARE(rebuilt.size(), 3);

        // Address and user both go. Of the two missing things the server counts first, so the new
        // router starts on the setup page and not at /login.
        await(config.clearServerUrl());
        sessionSource.set(RouteSession{});
        QTRY_COMPARE(rebuilt.size(), 4);
        QCOMPARE(provider.router()->currentLocation(), QStringLiteral("/server-setup"));
    }

    // A session change while a screen waits for the backend: the screen goes with its page and
    // its follow-up is dropped; nothing touches freed memory.
    void sessionChangeDuringSuspendedScreen() {
        TestEnv env;
        // The request has to succeed in the end: the survivor sets followedUp only after get has
        // returned without throwing.
        env.backend().route("GET", "/api/pos/slow", [](const FakeRequest &) { return FakeResponse::json(QJsonObject{}); });
        env.backend().setFault("/api/pos/slow", {0, 300, false, {}});
        FixedRouteSessionSource sessionSource(signedIn);
        ServerConfigNotifier &config = env.services().serverConfig();
        // The address is set before the provider exists. Set later, it would flip the flag and
        // queue a rebuild, which would replace the page taken below.
        await(config.setServerUrl(env.backend().baseUrl()));
        AppRouterProvider provider(sessionSource, config);
        provider.router()->go("/order/abc/t1");
        RoutePage *page = provider.router()->currentPage();

        // One state object dies with its page, one lives on (e.g. held by a job).
        QPointer<SlowScreenState> dying = new SlowScreenState(page, env.services().apiClient(), page);
        // This one has no parent and lives on the stack, so its coroutine must have resumed before
        // the test ends; the wait for followedUp below makes sure of that.
        SlowScreenState survivor(page, env.services().apiClient(), nullptr);
        // Both coroutines run as far as their request and are then suspended, so the session
        // change below meets them in the middle of their work.
        runDetached(dying->loadThenOpenSettings(), "Test");
        runDetached(survivor.loadThenOpenSettings(), "Test");

        LogCapture log;
        sessionSource.set(session(true, false, "/branch/abc", "")); // staff cleared
        QTRY_COMPARE(provider.router()->currentLocation(), QStringLiteral("/select-staff"));
        // The router is replaced, the old page is deleted and the state object with it. Its
        // coroutine still resumes when the reply comes, finds self null and ends.
        QTRY_VERIFY(!dying);
        // The survivor does go on after the reply, so the checks below cover its follow-up too:
        // its call to open the settings must not reach the new router.
        QTRY_VERIFY(survivor.followedUp);
        QCOMPARE(provider.router()->currentLocation(), QStringLiteral("/select-staff"));
        // A single page shows that the late follow-up has not put /settings on the new stack
        // either.
        QCOMPARE(provider.router()->pages().size(), 1);
    }
};

} // namespace tst_router

// No window is opened: pages are plain objects and their views are only looked up as resource
// files, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(tst_router::TestRouter)
#include "tst_router.moc"
