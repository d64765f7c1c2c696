// Branch and staff selection: the automatic choice of a single branch, the empty states, the
// staff list of the bare branch key, PIN or no PIN, and the layout rules by width.
#include "core/auth/auth_state_provider.h"
#include "core/config/server_config_notifier.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/routing/app_router_provider.h"
#include "shared/pin/pin_dialog_state.h"
#include "features/branch_selection/branch_selection_screen_state.h"
#include "features/staff_selection/staff_selection_screen_state.h"
#include "core/dialogs/dialog_service.h"
#include "test_env.h"

#include <QSet>
#include <QTest>

namespace tst_entry_selection {

namespace {
// Builds one entry for the fake backend's account list. The password is fixed at "pw", so tests
// that add an account sign in with it. An Undefined branches value leaves the key out of the user
// object, while an empty array keeps it, so "no list" and "empty list" are different JSON.
QJsonObject account(const QString &username, const QJsonValue &branches) {
    QJsonObject user{{"id", "u-" + username}, {"email", username + "@example.org"}, {"firstName", "Test"},
                     {"lastName", username}, {"role", "manager"}};
    if (!branches.isUndefined())
        user.insert("branches", branches);
    return {{"username", username}, {"password", "pw"}, {"user", user}};
}
QJsonObject branch(const QString &id, const QString &name) { return {{"id", id}, {"name", name}}; }
// The PIN is a QJsonValue rather than a string so that a member can also carry JSON null. The
// fixed last name is what makes "Anna" show as "AM" and as "Anna Muster" in the tests below.
QJsonObject member(const QString &id, const QString &first, const QJsonValue &pin) {
    return {{"id", id}, {"firstName", first}, {"lastName", "Muster"}, {"emailAddress", ""}, {"posPin", pin}};
}
} // namespace

// Drives the two selection screens against a fake backend. A test first prepares accounts and
// staff routes, then signs in, then opens a screen state once the router has reached its page. The
// "chef" account is not added here: it is expected in the backend's own state, with
// "/branch/mitte" as its one branch.
class TestEntrySelection : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

    AppRouter *router() { return env->services().routerProvider().router(); }
    // Empty while there is no router, so the polling checks can call this early without
    // dereferencing null.
    QString location() { return router() ? router()->currentLocation() : QString(); }

    // QJsonObject::value() returns a copy, so the extended array has to be written back; appending
    // alone would leave the backend's state unchanged. Accounts already there are kept. Call it
    // before signing in under the new name.
    void addAccount(const QString &username, const QJsonValue &branches) {
        QJsonArray accounts = env->backend().state().value("accounts").toArray();
        accounts.append(account(username, branches));
        env->backend().state()["accounts"] = accounts;
    }
    // Takes the bare key, without the "/branch/" prefix. The handler holds its own copy of the
    // list, because it answers after the caller's array is gone.
    void serveStaff(const QString &key, const QJsonArray &staff) {
        env->backend().route("GET", "/api/pos/staff/" + key,
                             [staff](const FakeRequest &) { return FakeResponse::json(QJsonObject{{"staff", staff}}); });
    }
    // The order matters: the server address comes first because the login goes to that backend,
    // and the session must have finished loading before the login starts.
    void signIn(const QString &username, const QString &password) {
        await(env->services().serverConfig().setServerUrl(env->backend().baseUrl()));
        QTRY_VERIFY(!env->services().authState().loading());
        await(env->services().authState().notifier().login(username, password));
        QVERIFY(env->services().authState().value().data->user);
    }
    template <typename State> std::unique_ptr<State> openOn(const QString &expected) {
        // The QTRY macros contain a plain return, which would not compile in a function that
        // returns a pointer, so the wait sits in a lambda of its own. It polls for up to 5000 ms.
        [&] { QTRY_COMPARE_WITH_TIMEOUT(location(), expected, 5000); }();
        auto state = std::make_unique<State>();
        // The current page is the expected one only after the wait above, and the state receives
        // it before it is bound to the services.
        state->setPage(router()->currentPage());
        state->bind(env->services());
        return state;
    }

private slots:
    // Runs before each test function and each data row, so accounts, routes, faults and the
    // session do not carry over from one to the next.
    void init() {
        env = std::make_unique<TestEnv>();
        env->services().sharedPreferences().load();
        env->services().routerProvider();
    }
    // Screen states are locals of the test functions, so they are destroyed before the environment
    // whose services they are bound to.
    void cleanup() { env.reset(); }

    void oneBranchIsChosenWithoutATap() {
        signIn("chef", "demo1234");
        auto state = openOn<BranchSelectionScreenState>("/select-branch");
        // Checked directly after binding, before the event loop runs again: the choice has started
        // but the location has not moved yet, hence the polling on the next line.
        QVERIFY(state->autoSelecting());
        QTRY_COMPARE(location(), QStringLiteral("/select-staff"));
        QCOMPARE(env->services().authState().value().data->selectedBranchId, std::optional<QString>("/branch/mitte"));
    }

    // No branch list, an empty one, or three: the card shows what there is, in the account's order.
    void branchLists_data() {
        QTest::addColumn<QJsonValue>("branches");
        QTest::addColumn<QStringList>("names");
        // A default QJsonValue is Null. It stands for "no list" in the table, and the test turns
        // it into Undefined so that account() omits the key.
        QTest::newRow("no list") << QJsonValue() << QStringList{};
        QTest::newRow("empty list") << QJsonValue(QJsonArray{}) << QStringList{};
        // The names are deliberately out of alphabetical order: a sorted list would start with
        // Altstadt and fail the comparison.
        QTest::newRow("three") << QJsonValue(QJsonArray{branch("/branch/z", "Zentrum"), branch("/branch/a", "Altstadt"),
                                                        branch("/branch/h", "Hafen")})
                               << QStringList{"Zentrum", "Altstadt", "Hafen"};
    }
    void branchLists() {
        QFETCH(QJsonValue, branches);
        QFETCH(QStringList, names);
        addAccount("multi", branches.isNull() ? QJsonValue(QJsonValue::Undefined) : branches);
        signIn("multi", "pw");
        // Bound without a router page, since this test reads the list and does not navigate.
        BranchSelectionScreenState state;
        state.bind(env->services());
        QVERIFY(!state.autoSelecting());
        QCOMPARE(state.branchCount(), names.size());
        QStringList shown;
        for (const QVariant &entry : state.branches())
            shown.append(entry.toMap().value("name").toString());
        QCOMPARE(shown, names);
    }

    void choosingABranchLeadsToStaffSelection() {
        // Two branches keep the automatic choice out of the way, so the step to staff selection
        // comes from selectBranch() alone.
        addAccount("multi", QJsonArray{branch("/branch/z", "Zentrum"), branch("/branch/a", "Altstadt")});
        signIn("multi", "pw");
        auto state = openOn<BranchSelectionScreenState>("/select-branch");
        state->selectBranch("/branch/a");
        QTRY_COMPARE(location(), QStringLiteral("/select-staff"));
    }

    // The prefixed branch id asks for the bare key's staff and leads to the bare key's map.
    void staffOfTheBareKeyAndOnToItsMap() {
        addAccount("abc", QJsonArray{branch("/branch/abc", "ABC"), branch("/branch/xyz", "XYZ")});
        // Two forms of "no PIN": JSON null and a string of blanks. The blank one is selected
        // below, since it would open the keypad if it were not trimmed first.
        serveStaff("abc", {member("s1", "Anna", QJsonValue::Null), member("s2", "Jonas", "  ")});
        signIn("abc", "pw");
        await(env->services().authState().notifier().selectBranch("/branch/abc"));
        auto state = openOn<StaffSelectionScreenState>("/select-staff");
        QTRY_COMPARE(state->staffCount(), 2);
        // Checked once the list has arrived: a request under the prefixed id would not be counted
        // here, and a second fetch would make it 2.
        QCOMPARE(env->backend().requestsTo("/api/pos/staff/abc").size(), 1);
        QVERIFY(state->severalBranches());
        QCOMPARE(state->staff().at(0).toMap().value("initials").toString(), QStringLiteral("AM"));
        QVERIFY(!state->staff().at(0).toMap().contains("posPin")); // PINs stay in C++
        state->selectStaff("s2"); // a PIN of blanks: chosen at once
        QTRY_COMPARE(location(), QStringLiteral("/map/abc"));
        QVERIFY(env->services().dialogs().openDialogs().isEmpty());
        QCOMPARE(env->services().authState().value().data->selectedStaffId, std::optional<QString>("s2"));
    }

    // A PIN with blanks around it opens the keypad, which accepts exactly the trimmed digits.
    void pinWithBlanksIsTrimmed() {
        // The route is in place before the screen opens, because binding the screen leads to the
        // staff request.
        serveStaff("mitte", {member("s1", "Anna", " 1234 ")});
        signIn("chef", "demo1234");
        await(env->services().authState().notifier().selectBranch("/branch/mitte"));
        auto state = openOn<StaffSelectionScreenState>("/select-staff");
        QTRY_COMPARE(state->staffCount(), 1);
        QVERIFY(!state->severalBranches());
        state->selectStaff("s1");
        auto *pin = env->services().dialogs().top<PinDialogState>();
        QVERIFY(pin);
        QCOMPARE(pin->title(), QStringLiteral("Anna Muster"));
        // There is no confirming call after the loop: the fourth digit completes the entry.
        // Compared untrimmed, the stored value would have six characters and "1234" would not
        // match.
        for (const char *digit : {"1", "2", "3", "4"})
            pin->enterDigit(digit);
        QTRY_COMPARE(location(), QStringLiteral("/map/mitte"));
    }

    void cancelledPinChangesNothing() {
        serveStaff("mitte", {member("s1", "Anna", "1234")});
        signIn("chef", "demo1234");
        await(env->services().authState().notifier().selectBranch("/branch/mitte"));
        auto state = openOn<StaffSelectionScreenState>("/select-staff");
        QTRY_COMPARE(state->staffCount(), 1);
        state->selectStaff("s1");
        env->services().dialogs().top<PinDialogState>()->cancel();
        // A check that nothing happens cannot be polled, as it would pass at once. The pause gives
        // a late navigation time to show.
        QTest::qWait(30);
        QCOMPARE(location(), QStringLiteral("/select-staff"));
        QCOMPARE(env->services().authState().value().data->selectedStaffId, std::nullopt);
    }

    void failingAndEmptyStaffLists() {
        // The fault makes the staff request answer with status 500, which must end as an error
        // text with loading switched off.
        env->backend().setFault("/api/pos/staff/mitte", FakeFault{500, 0, false, "{}"});
        signIn("chef", "demo1234");
        await(env->services().authState().notifier().selectBranch("/branch/mitte"));
        auto state = openOn<StaffSelectionScreenState>("/select-staff");
        QTRY_VERIFY(!state->staffError().isEmpty());
        QVERIFY(!state->staffLoading());

        // An empty list is a valid answer: the count is 0 and the error stays empty. The new
        // branch is selected before the second state is bound, so that state asks for "leer" and
        // not for the failing "mitte".
        serveStaff("leer", {});
        StaffSelectionScreenState empty;
        await(env->services().authState().notifier().selectBranch("/branch/leer"));
        empty.bind(env->services());
        QTRY_VERIFY(!empty.staffLoading());
        QCOMPARE(empty.staffCount(), 0);
        QCOMPARE(empty.staffError(), QString());
    }

    void changeBranchAndLogout() {
        // With a single branch the branch page would choose it again by itself; two keep the page
        // open after changeBranch() has cleared the selection.
        addAccount("multi", QJsonArray{branch("/branch/mitte", "Mitte"), branch("/branch/hafen", "Hafen")});
        signIn("multi", "pw");
        await(env->services().authState().notifier().selectBranch("/branch/mitte"));
        auto state = openOn<StaffSelectionScreenState>("/select-staff");
        state->changeBranch();
        QTRY_COMPARE(location(), QStringLiteral("/select-branch"));
        QCOMPARE(env->services().authState().value().data->selectedBranchId, std::nullopt);
        auto branches = openOn<BranchSelectionScreenState>("/select-branch");
        branches->logout();
        QTRY_COMPARE(location(), QStringLiteral("/login"));
    }

    void staffColumns_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("columns");
        // The widths lie on both sides of each step: two columns below 430, three from 430 to
        // below 640, four from 640.
        QTest::newRow("429") << 429.0 << 2;
        QTest::newRow("430") << 430.0 << 3;
        QTest::newRow("639") << 639.0 << 3;
        QTest::newRow("640") << 640.0 << 4;
    }
    void staffColumns() {
        QFETCH(qreal, width);
        QTEST(StaffSelectionScreenState::staffColumns(width), "columns");
    }

    void compactAndAvatarColors() {
        QVERIFY(StaffSelectionScreenState::isCompact(599));
        QVERIFY(!StaffSelectionScreenState::isCompact(600));
        // The colours repeat after eight entries, so index 8 gives the colour of index 0. The set
        // below drops duplicates, so a size of 8 shows that indexes 0 to 7 all differ.
        QCOMPARE(StaffSelectionScreenState::avatarColor(8), StaffSelectionScreenState::avatarColor(0));
        QSet<QRgb> distinct;
        for (int i = 0; i < 8; ++i)
            distinct.insert(StaffSelectionScreenState::avatarColor(i).rgb());
        QCOMPARE(distinct.size(), 8);
    }
};

} // namespace tst_entry_selection

QTEST_MAIN(tst_entry_selection::TestEntrySelection)
#include "tst_entry_selection.moc"
