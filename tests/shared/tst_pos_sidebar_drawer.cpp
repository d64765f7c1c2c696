// The kiosk side drawer: where its entries lead, which entry is marked, the time clock entry with
// its clock-out dialog, the admin panel behind the admin PIN, the session entries, the header and
// the version footer; and the view itself, which closes before an entry runs.
#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/error/message_center.h"
#include "core/platform/app_version.h"
#include "core/providers/company_settings_provider.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/routing/app_router.h"
#include "core/services/time_tracking_notifier.h"
#include "core/services/time_tracking_service.h"
#include "core/utils/log.h"
#include "shared/pin/pin_dialog_state.h"
#include "shared/widgets/clock_out_dialog_state.h"
#include "core/dialogs/dialog_service.h"
#include "shared/widgets/pos_sidebar_drawer_paths.h"
#include "shared/widgets/pos_sidebar_drawer_screen_state.h"
#include "shared/widgets/screen_state.h"
#include "test_env.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

namespace tst_pos_sidebar_drawer {

namespace {
// Where the company settings are fetched. The administration tests delay this request, replace its
// answer and count how often it was made.
const QString companyPath = QStringLiteral("/api/pos/company-settings");

// Enters the digits as single key presses; the fourth sets off the check, so the error text or the
// end of the dialog follows without a further call.
void typePin(PinDialogState &dialog, const QString &digits) {
    for (const QChar digit : digits)
        dialog.enterDigit(QString(digit));
}
} // namespace

// Most tests work on the drawer's state object alone, against a `TestEnv` with a fake backend and
// a fake time, and a router of their own. They call an entry's method and then look at the
// router's location and page count, the requests the backend received, or the message shown.
// Entries that ask something first return a task that waits at the dialog; the test answers the
// dialog and then awaits the task. The last test drives the real QML view.
class TestPosSidebarDrawer : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Replaced by every `openDrawer` call, so `router` refers to the router of the drawer opened
    // last.
    std::unique_ptr<AppRouter> router;

    // Signs the demo manager in; selects the branch and, when given, the staff member.
    void signIn(const QString &staffId) {
        // The steps build on each other: the stored session must have finished loading, then comes
        // the login, then the branch, then the staff member. An empty `staffId` stops after the
        // branch, which leaves nobody selected.
        AuthStateProvider &session = env->services().authState();
        QTRY_VERIFY(!session.loading());
        await(session.notifier().login("chef", "demo1234"));
        await(session.notifier().selectBranch("/branch/mitte"));
        if (!staffId.isEmpty())
            await(session.notifier().selectStaff(staffId));
    }

    // The drawer of a screen shown at `hostLocation`, with the branch id its route gave it.
    PosSidebarDrawerScreenState *openDrawer(const QString &hostLocation, const QString &branchId = "mitte") {
        // The router gets a fixed signed-in session with branch and staff member, independent of
        // the session in `env`. Tests that never call `signIn` can therefore still reach the
        // branch's screens without being redirected.
        RouteSession session{true, false, QString("/branch/mitte"), QString("s-anna")};
        router = std::make_unique<AppRouter>(RedirectInputs{true, session});
        router->start();
        router->go(hostLocation);
        // A new state for each call, on a fresh router whose current page is the host. Tests fetch
        // a new drawer for each step that must start from the host again, and do not go back to an
        // earlier one.
        auto *state = new PosSidebarDrawerScreenState(router.get());
        state->setBranchId(branchId);
        state->setPage(router->currentPage());
        state->bind(env->services());
        return state;
    }

    // The staff's time clock, held by the app's services. It is not `env->clock()`, which is the
    // fake time the tests move forward.
    TimeTrackingNotifier &clock() { return env->services().timeTrackingProvider(); }
    MessageCenter &messages() { return env->services().messages(); }
    // The requests that reached the backend, so a test can tell one tap from two and see the exact
    // body that was sent.
    QList<FakeRequest> clockIns() { return env->backend().requestsTo(TimeTrackingService::clockInPath); }
    QList<FakeRequest> clockOuts() { return env->backend().requestsTo(TimeTrackingService::clockOutPath); }

private slots:
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Material")); }
    // A new environment for each test or data row: neither session, clock, messages nor faults
    // carry over to the next one.
    void init() {
        env = std::make_unique<TestEnv>();
        env->services().sharedPreferences().load(); // the session lives in the real store
    }
    // Takes down in reverse: drawers were opened on the router and bound to the services in `env`,
    // so the environment goes last.
    void cleanup() {
        router.reset();
        env.reset();
    }

    void entryPaths_data() {
        QTest::addColumn<QString>("branchId");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("path");
        // Back-office entries carry the id unchanged; the shift closure and the special bookings
        // carry the bare key.
        QTest::newRow("prefixed: Zwischenabschluss") << "/branch/abc" << "Zwischenabschluss" << "/shift-closure/abc";
        // The bare key appears twice, once as the branch and once behind the booking's kind:
        // `/branch/abc` becomes `abc`, and with `geschenk` the path ends in
        // `special-geschenk-abc`.
        QTest::newRow("prefixed: Marketing") << "/branch/abc" << "Marketing" << "/order/abc/special-geschenk-abc";
        // The id is appended with its own leading slash, `/orders/` + `/branch/abc`, which gives
        // the double slash. Stripping the prefix here would change the path these entries lead to.
        QTest::newRow("prefixed: Rechnungen") << "/branch/abc" << "Rechnungen" << "/orders//branch/abc";
        QTest::newRow("prefixed: Küchen-Monitor") << "/branch/abc" << "Küchen-Monitor" << "/monitor//branch/abc";
        QTest::newRow("prefixed: Ausgaben") << "/branch/abc" << "Ausgaben erfassen" << "/expenses//branch/abc";
        QTest::newRow("prefixed: Tagesabschluss") << "/branch/abc" << "Tagesabschluss" << "/closing//branch/abc";
        QTest::newRow("bare: Rechnungen") << "abc" << "Rechnungen" << "/orders/abc";
        QTest::newRow("bare: Zwischenabschluss") << "abc" << "Zwischenabschluss" << "/shift-closure/abc";
        QTest::newRow("Eigenverbrauch") << "abc" << "Eigenverbrauch" << "/order/abc/special-eigenverbrauch-abc";
        QTest::newRow("Personal") << "abc" << "Personal" << "/order/abc/special-personal-abc";
        // The kind in the path is not always the label: "Bruch/Schwund" leads to `bruch`,
        // "Verkostung" to `probe` and "Pfandretoure" to `deposit-return`.
        QTest::newRow("Bruch/Schwund") << "abc" << "Bruch/Schwund" << "/order/abc/special-bruch-abc";
        QTest::newRow("Verkostung") << "abc" << "Verkostung" << "/order/abc/special-probe-abc";
        QTest::newRow("Pfandretoure") << "/branch/abc" << "Pfandretoure" << "/order/abc/special-deposit-return-abc";
    }
    void entryPaths() {
        QFETCH(QString, branchId);
        QFETCH(QString, entry);
        QFETCH(QString, path);
        // Entries with a path function of their own. The special bookings are missing here on
        // purpose: they are looked up by their text in the list that the drawer paths themselves
        // supply.
        const QHash<QString, QString> fixed{{"Zwischenabschluss", DrawerPaths::shiftClosure(branchId)},
                                            {"Rechnungen", DrawerPaths::orders(branchId)},
                                            {"Küchen-Monitor", DrawerPaths::kitchenMonitor(branchId)},
                                            {"Ausgaben erfassen", DrawerPaths::expenses(branchId)},
                                            {"Tagesabschluss", DrawerPaths::closing(branchId)}};
        // Empty when the entry is not in the table; the loop then has to fill it. An entry found
        // in neither place stays empty and fails the comparison.
        QString built = fixed.value(entry);
        for (const DrawerPaths::SpecialBooking &booking : DrawerPaths::specialBookings()) {
            if (booking.text == entry)
                built = DrawerPaths::specialBooking(branchId, booking.kind);
        }
        QCOMPARE(built, path);
    }

    void markingIsASubstringTest_data() {
        QTest::addColumn<QString>("hostLocation");
        QTest::addColumn<QStringList>("marked");
        QTest::newRow("order history") << "/orders/mitte?refresh=1" << QStringList{"/orders"};
        // The marker is `/orders` with its s, so `/order/mitte/t1` does not contain it and the
        // order screen marks nothing.
        QTest::newRow("order screen") << "/order/mitte/t1" << QStringList{};
        QTest::newRow("table map") << "/map/mitte" << QStringList{};
        QTest::newRow("expenses") << "/expenses/mitte" << QStringList{"/expenses"};
        // `/shift-closure` does not contain `/closing`, so the two closures are never marked
        // together.
        QTest::newRow("shift closure") << "/shift-closure/mitte" << QStringList{"/shift-closure"};
        QTest::newRow("day closing") << "/closing/mitte" << QStringList{"/closing"};
        QTest::newRow("settings") << "/settings" << QStringList{"/settings"};
    }
    void markingIsASubstringTest() {
        QFETCH(QString, hostLocation);
        QFETCH(QStringList, marked);
        PosSidebarDrawerScreenState *drawer = openDrawer(hostLocation);
        // Tries all five markers for each location, so an entry marked in addition fails as surely
        // as one not marked.
        for (const QString marker : {"/orders", "/expenses", "/shift-closure", "/closing", "/settings"})
            QCOMPARE(drawer->isMarked(marker), marked.contains(marker));
    }

    // "Rechnungen", "Küchen-Monitor" and the special bookings replace the stack; the others lay
    // their screen over the host, so the back step returns to it.
    void goOrPush() {
        PosSidebarDrawerScreenState *drawer = openDrawer("/map/mitte");
        drawer->openExpenses();
        QCOMPARE(router->currentLocation(), QStringLiteral("/expenses/mitte"));
        // Two pages: the host and the screen laid over it. A replaced stack would count 1, which
        // is how this test tells the two ways apart.
        QCOMPARE(router->pages().size(), 2);

        drawer = openDrawer("/map/mitte");
        drawer->openShiftClosure();
        drawer = openDrawer("/map/mitte");
        drawer->openClosing();
        QCOMPARE(router->pages().size(), 2);
        drawer = openDrawer("/map/mitte");
        drawer->openSettings();
        QCOMPARE(router->currentLocation(), QStringLiteral("/settings"));
        QCOMPARE(router->pages().size(), 2);

        // A fresh drawer on `/map/mitte` again; the settings screen laid over the previous host is
        // gone with its router.
        drawer = openDrawer("/map/mitte");
        drawer->openSpecialBooking("geschenk");
        QCOMPARE(router->currentLocation(), QStringLiteral("/order/mitte/special-geschenk-mitte"));
        QCOMPARE(router->pages().size(), 1);
        // Starts from an order rather than the table map: the order screen must not remain below
        // the order history.
        drawer = openDrawer("/order/mitte/t4");
        drawer->openOrders();
        QCOMPARE(router->currentLocation(), QStringLiteral("/orders/mitte"));
        QCOMPARE(router->pages().size(), 1);
        drawer = openDrawer("/map/mitte");
        drawer->openKitchenMonitor();
        QCOMPARE(router->currentLocation(), QStringLiteral("/monitor/mitte"));
    }

    void clockInWithTheSelectedStaffMember() {
        signIn("s-anna");
        PosSidebarDrawerScreenState *drawer = openDrawer("/map/mitte");
        QCOMPARE(drawer->clockText(), QStringLiteral("Einstempeln"));
        QVERIFY(!drawer->clockedIn());
        await(drawer->timeClock());
        QCOMPARE(clockIns().size(), 1);
        // The bare id `mitte` is sent, although the session holds the branch as `/branch/mitte`.
        QCOMPARE(clockIns().at(0).jsonObject(), (QJsonObject{{"staffId", "s-anna"}, {"branchId", "mitte"}}));
        QVERIFY(drawer->clockedIn());
        QCOMPARE(messages().message(), QStringLiteral("Erfolgreich eingestempelt"));
        QVERIFY(messages().isToast());
        QCOMPARE(messages().icon(), toastStyle(ToastType::Success).icon);

        // The time shown is the one of the drawer's last refresh (it refreshes as it opens).
        env->clock().advanceSeconds(9 * 3600 + 5 * 60 + 59);
        // The fake time has moved on by more than nine hours, yet the text still shows the value
        // of the last refresh.
        QCOMPARE(drawer->clockText(), QStringLiteral("Ausstempeln (00:00)"));
        drawer->refresh();
        // The advance was 9 h 5 min 59 s. Seconds are dropped, not rounded, so 09:05 is shown and
        // not 09:06.
        QCOMPARE(drawer->clockText(), QStringLiteral("Ausstempeln (09:05)"));
    }

    void clockInNeedsAStaffMemberAndNoRequestRunning() {
        // Signed in with a branch but without a staff member. The tap sends no request and shows
        // no message either.
        signIn({});
        PosSidebarDrawerScreenState *drawer = openDrawer("/map/mitte");
        await(drawer->timeClock());
        QVERIFY(clockIns().isEmpty());
        QVERIFY(!messages().showing());

        await(env->services().authState().notifier().selectStaff("s-jonas"));
        // The fault only delays the answer and does not spoil it: the clock is running at the end
        // of the test.
        env->backend().setFault(TimeTrackingService::clockInPath, {0, 2000, false, {}}); // held past the second tap
        // Started but not awaited yet, so that the second tap falls into the running request.
        // Awaiting it here would let it finish first and the test would prove nothing.
        QCoro::Task<> first = drawer->timeClock();
        QTRY_VERIFY(clock().isLoading());
        await(drawer->timeClock()); // ignored while the first runs
        await(std::move(first));
        QCOMPARE(clockIns().size(), 1);
        QVERIFY(clock().isClockedIn());
    }

    void failedClockInShowsNothing() {
        signIn("s-anna");
        PosSidebarDrawerScreenState *drawer = openDrawer("/map/mitte");
        // The backend refuses with 409 and an error text. The drawer passes neither on: no message
        // appears and the clock stays off.
        env->backend().setFault(TimeTrackingService::clockInPath, {409, 0, false, "{\"error\":\"Bereits eingestempelt\"}"});
        await(drawer->timeClock());
        QVERIFY(!drawer->clockedIn());
        QVERIFY(!messages().showing());
    }

    void clockOutThroughTheDialog() {
        signIn("s-anna");
        PosSidebarDrawerScreenState *drawer = openDrawer("/map/mitte");
        // Clocks in through the notifier rather than the drawer, so the drawer's toast for
        // clocking in does not appear and the message checked below can only come from clocking
        // out.
        await(clock().clockIn("mitte", "s-anna"));
        env->clock().advanceSeconds(2 * 3600 + 30 * 60);

        QCoro::Task<> tap = drawer->timeClock();
        // The dialog is open as soon as `timeClock` returns its task, which now waits for the
        // answer; no event loop has to run in between.
        auto *dialog = env->services().dialogs().top<ClockOutDialogState>();
        QVERIFY(dialog);
        // 2 * 3600 + 30 * 60 = 9000 seconds have passed, shown as 02:30. The dialog needs no
        // `refresh` call on the drawer for this.
        QCOMPARE(dialog->workTime(), QStringLiteral("02:30"));
        QVERIFY(dialog->barrierDismissible());
        dialog->confirm("zehn"); // letters count as no break
        await(std::move(tap));
        QCOMPARE(clockOuts().size(), 1);
        QCOMPARE(clockOuts().at(0).jsonObject().value("breakMinutes"), QJsonValue(0));
        QVERIFY(!drawer->clockedIn());
        QCOMPARE(drawer->clockText(), QStringLiteral("Einstempeln"));
        QCOMPARE(messages().message(), QStringLiteral("Erfolgreich abgemeldet"));
        // Clocking out uses the info style, clocking in the success style.
        QCOMPARE(messages().icon(), toastStyle(ToastType::Info).icon);
    }

    void clockOutCancelledOrFailedKeepsTheEntry() {
        signIn("s-anna");
        PosSidebarDrawerScreenState *drawer = openDrawer("/map/mitte");
        await(clock().clockIn("mitte", "s-anna"));
        QCoro::Task<> cancelled = drawer->timeClock();
        env->services().dialogs().top<ClockOutDialogState>()->cancel();
        await(std::move(cancelled));
        // Cancelling ends the task without any request, so the entry keeps running.
        QVERIFY(clockOuts().isEmpty());

        env->backend().setFault(TimeTrackingService::clockOutPath, {500, 0, false, "{}"});
        QCoro::Task<> failed = drawer->timeClock();
        env->services().dialogs().top<ClockOutDialogState>()->confirm("30");
        await(std::move(failed));
        QCOMPARE(clockOuts().size(), 1);
        QCOMPARE(clockOuts().at(0).jsonObject().value("breakMinutes"), QJsonValue(30));
        QVERIFY(drawer->clockedIn());
        // The id of the running entry must survive a failed request, because without it the
        // clock-out could not be repeated.
        QVERIFY(clock().timeEntryId().has_value());
        QVERIFY(!messages().showing());
    }

    void breakMinutesOfTheField_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("minutes");
        QTest::newRow("number") << "45" << 45;
        // Blanks around the number are ignored, unlike in a PIN.
        QTest::newRow("blanks around") << " 15 " << 15;
        QTest::newRow("letters") << "abc" << 0;
        QTest::newRow("empty") << "" << 0;
        // A decimal is not cut down to 7: what is not wholly a whole number counts as no break.
        QTest::newRow("decimal") << "7,5" << 0;
        // Negative input gives 0 rather than a negative break, which would lengthen the working
        // time.
        QTest::newRow("negative") << "-20" << 0;
        // Beyond the range of a 32-bit int, which ends at 2147483647; it gives 0 instead of a
        // wrapped or clamped number.
        QTest::newRow("too large") << "99999999999" << 0;
    }
    void breakMinutesOfTheField() {
        QFETCH(QString, typed);
        QTEST(ClockOutDialogState::breakMinutes(typed), "minutes");
    }

    // While the company settings are loading, or none have been asked for yet, only the drawer
    // closes (the tap starts the load).
    void administrationWaitsForTheCompanySettings() {
        PosSidebarDrawerScreenState *drawer = openDrawer("/map/mitte");
        env->backend().setFault(companyPath, {0, 2000, false, {}}); // still loading at the second tap
        // First tap: there are no settings yet, so it only sets off their loading and returns
        // without waiting for them.
        await(drawer->administration());
        QVERIFY(env->services().dialogs().openDialogs().isEmpty());
        QCOMPARE(router->currentLocation(), QStringLiteral("/map/mitte"));
        // The request reaches the backend a little after the tap, so the count is polled.
        QTRY_COMPARE(env->backend().requestsTo(companyPath).size(), 1);
        QVERIFY(env->services().companySettingsProvider().peek().isLoading);
        await(drawer->administration());
        QVERIFY(env->services().dialogs().openDialogs().isEmpty());
        // Still one request: the second tap neither opened anything nor asked again while the
        // first was under way.
        QCOMPARE(env->backend().requestsTo(companyPath).size(), 1);

        // The answer is held for two seconds, which fits into the five seconds that `QTRY_VERIFY`
        // waits by default. From here on the same tap opens the PIN dialog.
        QTRY_VERIFY(env->services().companySettingsProvider().peek().hasData());
        QCoro::Task<> tap = drawer->administration();
        QVERIFY(env->services().dialogs().top<PinDialogState>());
        env->services().dialogs().top<PinDialogState>()->cancel();
        await(std::move(tap));
    }

    void noCompanySettingsOpensNothing() {
        // The backend answers with JSON null. Loading has then finished without any settings,
        // which is a different case from still loading but must also open nothing.
        env->backend().route("GET", companyPath, [](const FakeRequest &) { return FakeResponse::json(QJsonValue::Null); });
        QVERIFY(!await(env->services().companySettingsProvider().read()));
        PosSidebarDrawerScreenState *drawer = openDrawer("/map/mitte");
        await(drawer->administration());
        QVERIFY(env->services().dialogs().openDialogs().isEmpty());
        QCOMPARE(router->currentLocation(), QStringLiteral("/map/mitte"));
    }

    void blankAdminPinOpensTheLauncherAtOnce() {
        // `toObject` gives a copy, so the changed object has to be put back into the backend's
        // state, and before the settings are read.
        QJsonObject company = env->backend().state().value("companySettings").toObject();
        // Three blanks count as no PIN at all. The launcher then opens without a dialog, laid over
        // the host, hence two pages.
        company.insert("posAdminPin", "   ");
        env->backend().state().insert("companySettings", company);
        await(env->services().companySettingsProvider().read());
        PosSidebarDrawerScreenState *drawer = openDrawer("/map/mitte");
        await(drawer->administration());
        QVERIFY(env->services().dialogs().openDialogs().isEmpty());
        QCOMPARE(router->currentLocation(), QStringLiteral("/admin-webview"));
        QCOMPARE(router->pages().size(), 2);
    }

    void adminPinDecides() {
        // The settings must be there first; without them the tap would only start loading them and
        // no dialog would open.
        await(env->services().companySettingsProvider().read());
        PosSidebarDrawerScreenState *drawer = openDrawer("/map/mitte");

        QCoro::Task<> wrong = drawer->administration();
        auto *pin = env->services().dialogs().top<PinDialogState>();
        QVERIFY(pin && pin->adminStyle());
        typePin(*pin, "1234");
        QCOMPARE(pin->errorText(), QStringLiteral("Falsche PIN"));
        // Cancels while the wrong digits are still shown, without waiting for the pause to end.
        // The task then ends and the location is unchanged.
        pin->cancel();
        await(std::move(wrong));
        QCOMPARE(router->currentLocation(), QStringLiteral("/map/mitte"));

        // A second tap opens a new dialog, so its state is fetched from the service again instead
        // of using `pin`.
        QCoro::Task<> right = drawer->administration();
        typePin(*env->services().dialogs().top<PinDialogState>(), "8642");
        await(std::move(right));
        QCOMPARE(router->currentLocation(), QStringLiteral("/admin-webview"));
    }

    // The drawer closed before the PIN dialog appeared; once its screen has gone as well, the
    // right PIN opens nothing.
    void rightPinAfterTheHostHasGoneOpensNothing() {
        await(env->services().companySettingsProvider().read());
        PosSidebarDrawerScreenState *drawer = openDrawer("/map/mitte");
        QCoro::Task<> tap = drawer->administration();
        // `go` replaces the stack, so the page the drawer was given is no longer in it while the
        // PIN dialog is still open. The right PIN must not lay the launcher over a screen it was
        // not asked for on.
        router->go("/orders/mitte");
        typePin(*env->services().dialogs().top<PinDialogState>(), "8642");
        await(std::move(tap));
        QCOMPARE(router->currentLocation(), QStringLiteral("/orders/mitte"));
    }

    void sessionEntries() {
        signIn("s-anna");
        AuthStateProvider &session = env->services().authState();
        // Collects the log from here on. It is not emptied between the steps, but each step looks
        // for a different target, so an earlier line cannot satisfy a later check.
        LogCapture log;
        await(openDrawer("/map/mitte")->switchUser());
        // Switching the user drops only the staff member; the branch stays, and the next redirect
        // leads to the staff selection.
        QCOMPARE(session.value().data->selectedStaffId, std::nullopt);
        QCOMPARE(session.value().data->selectedBranchId, std::optional<QString>("/branch/mitte"));
        QVERIFY(log.contains("ROUTER: Redirect check - target: /select-staff"));

        // Selects a staff member again, so that the next step can show that leaving the branch
        // drops this selection as well.
        await(session.notifier().selectStaff("s-anna"));
        await(openDrawer("/map/mitte")->switchBranch());
        QCOMPARE(session.value().data->selectedBranchId, std::nullopt);
        QCOMPARE(session.value().data->selectedStaffId, std::nullopt);
        QVERIFY(log.contains("ROUTER: Redirect check - target: /select-branch"));

        await(openDrawer("/map/mitte")->logout());
        QVERIFY(!session.value().data->user);
        QVERIFY(log.contains("ROUTER: Redirect check - target: /login"));
    }

    // The clock belongs to the app: signing out leaves it running.
    void theClockOutlivesTheSession() {
        signIn("s-anna");
        PosSidebarDrawerScreenState *drawer = openDrawer("/map/mitte");
        await(drawer->timeClock());
        await(drawer->logout());
        QVERIFY(clock().isClockedIn());
        QVERIFY(drawer->clockedIn());
    }

    void header() {
        // Opened before anyone is signed in, so the header shows the fallback name and no address.
        // The same drawer must then pick up the sign-in by itself; the name is polled because the
        // staff list has to load first.
        PosSidebarDrawerScreenState *drawer = openDrawer("/map/mitte");
        QCOMPARE(drawer->staffName(), QStringLiteral("User"));
        QCOMPARE(drawer->staffEmail(), QString());
        signIn("s-lena");
        QTRY_COMPARE(drawer->staffName(), QStringLiteral("Lena Vogt"));
        QCOMPARE(drawer->staffEmail(), QStringLiteral("lena.vogt@gasthaus-kelvarion.de"));
        QVERIFY(!drawer->staffFailed());
    }

    void headerWhenTheStaffListFails() {
        // Set before the sign-in, so that already the first load of the branch's staff list fails.
        env->backend().setFault("/api/pos/staff/mitte", {500, 0, false, "{}"});
        signIn("s-anna");
        PosSidebarDrawerScreenState *drawer = openDrawer("/map/mitte");
        QTRY_VERIFY(drawer->staffFailed());
        // Failed and loading exclude each other: the header must not go on waiting after the
        // error.
        QVERIFY(!drawer->staffLoading());
    }

    void versionText_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("shown");
        QTest::newRow("with build") << "1.4.2" << "37" << "1.4.2+37";
        QTest::newRow("build trimmed") << "1.4.2" << " 37 " << "1.4.2+37";
        // A build number of blanks only is left out together with its plus sign.
        QTest::newRow("blank build") << "1.4.2" << "   " << "1.4.2";
        // Without a version nothing is shown, even though a build number is there.
        QTest::newRow("no version") << "" << "37" << "";
    }
    void versionText() {
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, shown);
        // `value_or` turns a missing text into an empty one, which is what the last row expects.
        QCOMPARE(formatAppVersion({version, build}).value_or(QString()), shown);
    }

    // The footer shows the project's own version and the build number it was built with.
    void footerFromThisBuild() {
        // Adjacent string literals are joined by the compiler, so both macros have to be defined
        // as quoted strings.
        QCOMPARE(openDrawer("/map/mitte")->versionText(),
                 QStringLiteral("Version " KPOS_VERSION "+" KPOS_BUILD_NUMBER));
        // Guards the form of the version itself, three numbers such as 1.4.2; the comparison above
        // would accept any text, as it uses the same macro on both sides.
        QVERIFY(QStringLiteral(KPOS_VERSION).contains(QRegularExpression("^\\d+\\.\\d+\\.\\d+$")));
    }

    // The real view: an entry closes the drawer, then runs; the time clock entry follows the clock.
    void viewClosesBeforeTheEntryRuns() {
        signIn("s-anna");
        // Built here as in `openDrawer`, but without a state object: the view brings its own,
        // which gets page and branch id as properties.
        RouteSession session{true, false, QString("/branch/mitte"), QString("s-anna")};
        router = std::make_unique<AppRouter>(RedirectInputs{true, session});
        router->start();
        router->go("/map/mitte");

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        // The view's state gets the services through the engine here, in place of the `bind` call
        // in `openDrawer`.
        ScreenState::attachServices(engine, env->services());
        QList<QQmlError> warnings;
        // Errors in bindings do not stop a component from being created; the engine only reports
        // them. They are gathered from before the creation and judged at the very end.
        connect(&engine, &QQmlEngine::warnings, this, [&](const QList<QQmlError> &list) { warnings += list; });
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Kelvarion.Pos\n"
                          "ApplicationWindow { width: 800; height: 600; visible: true\n"
                          "  property alias drawer: drawer\n"
                          "  PosSidebarDrawer { id: drawer } }",
                          QUrl("qrc:/test/DrawerHost.qml"));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> window(component.create());
        QVERIFY2(window, qPrintable(component.errorString()));
        auto *drawer = window->property("drawer").value<QObject *>();
        drawer->setProperty("page", QVariant::fromValue(router->currentPage()));
        drawer->setProperty("branchId", "mitte");
        QMetaObject::invokeMethod(drawer, "open");
        // Position 1.0 means fully slid in. Before that the entry is still moving, and a click on
        // its computed centre could miss it.
        QTRY_COMPARE(drawer->property("position").toReal(), 1.0);

        auto *quickWindow = qobject_cast<QQuickWindow *>(window.get());
        auto *timeClock = drawer->findChild<QQuickItem *>("entryTimeClock");
        QVERIFY(timeClock);
        QCOMPARE(timeClock->property("text").toString(), QStringLiteral("Einstempeln"));
        auto *footer = drawer->findChild<QQuickItem *>("versionFooter");
        QVERIFY(footer);
        QCOMPARE(footer->property("text").toString(), QStringLiteral("Version " KPOS_VERSION "+" KPOS_BUILD_NUMBER));
        // This is the staff member selected by `signIn`, not the one in the router's session,
        // which carries only ids.
        QCOMPARE(drawer->findChild<QQuickItem *>("staffName")->property("text").toString(),
                 QStringLiteral("Anna Berger"));

        // The click needs window coordinates, so the entry's centre is mapped from its own
        // coordinates to the scene.
        const QPointF centre = timeClock->mapToScene(QPointF(timeClock->width() / 2, timeClock->height() / 2));
        QTest::mouseClick(quickWindow, Qt::LeftButton, {}, centre.toPoint());
        // The click returns before the drawer has slid out and before the backend has answered, so
        // the closing, the clock and the entry's new text are each polled.
        QTRY_VERIFY(!drawer->property("opened").toBool());
        QTRY_VERIFY(clock().isClockedIn());
        QTRY_COMPARE(timeClock->property("text").toString(), QStringLiteral("Ausstempeln (00:00)"));
        QStringList texts;
        for (const QQmlError &warning : warnings)
            texts.append(warning.toString());
        // All warnings are joined into the failure text, so a broken binding can be found from the
        // test's output alone.
        QVERIFY2(warnings.isEmpty(), qPrintable(texts.join('\n')));
    }
};

} // namespace tst_pos_sidebar_drawer

// Supplies `main` with a GUI application, which the windows need. The `.moc` file is included
// after it because the class with `Q_OBJECT` is defined in this source file.
QTEST_MAIN(tst_pos_sidebar_drawer::TestPosSidebarDrawer)
#include "tst_pos_sidebar_drawer.moc"
