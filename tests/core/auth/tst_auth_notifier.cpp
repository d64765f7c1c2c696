/*
 * Runs AuthNotifier and AuthStateProvider against the fake backend and a preferences store of the
 * test environment. A notifier starts restoring the session as soon as it is built, so the tests
 * wait for its state to have a value before they act on it. Logins, selections and clears are then
 * checked both in the state and in the store, which have to agree until the notifier is disposed.
 * The later tests cover what happens when disposal, a slow reply or a late-loading store cuts
 * across this.
 */
#include "core/auth/auth_notifier.h"
#include "core/auth/auth_state_provider.h"
#include "core/auth/session_keys.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "test_env.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace tst_auth_notifier {

using namespace std::chrono_literals;

namespace {
// The branches are optional on purpose: no list and an empty list are different users, and the
// table below has a row for each.
AuthState signedIn(std::optional<QList<UserBranch>> branches, std::optional<QString> branchId = {}) {
    AuthState state;
    state.user = User{"u", "e", "F", "L", "r", std::move(branches)};
    state.selectedBranchId = std::move(branchId);
    return state;
}
} // namespace

class TestAuthNotifier : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around each test function and data row, so no stored key or
    // backend fault carries over into the next.
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    // A choice is needed only when the user has at least one branch and none is selected. A single
    // branch is not taken as chosen by itself.
    void needsBranchSelection_data() {
        QTest::addColumn<AuthState>("state");
        QTest::addColumn<bool>("needs");
        const QList<UserBranch> one{{"/branch/mitte", "Mitte"}};
        QTest::newRow("nobody") << AuthState{} << false;
        QTest::newRow("branches absent") << signedIn(std::nullopt) << false;
        QTest::newRow("branches empty") << signedIn(QList<UserBranch>{}) << false;
        QTest::newRow("one branch, none chosen") << signedIn(one) << true;
        QTest::newRow("one branch, chosen") << signedIn(one, QString("/branch/mitte")) << false;
    }
    void needsBranchSelection() {
        QFETCH(AuthState, state);
        QTEST(state.needsBranchSelection(), "needs");
    }

    // A restore needs both sides prepared: the token in the store and the matching session user in
    // the backend. The log capture has to exist before the notifier, because the first line is
    // expected from the very start of the restore.
    void restoresUserBranchAndStaff() {
        PreferencesStore &store = env->services().preferences();
        store.setString(SessionKeys::authToken, "u-chef");
        store.setString(SessionKeys::selectedBranch, "/branch/mitte");
        store.setString(SessionKeys::selectedStaff, "s-anna");
        env->backend().state()["sessionUserId"] = "u-chef";
        LogCapture log;
        AuthNotifier notifier(authService(), store);
        QVERIFY(notifier.isLoading());
        QTRY_VERIFY(notifier.state().has_value());
        QCOMPARE(notifier.state()->user->firstName, QStringLiteral("Petra"));
        QCOMPARE(notifier.state()->selectedBranchId, std::optional<QString>("/branch/mitte"));
        QCOMPARE(notifier.state()->selectedStaffId, std::optional<QString>("s-anna"));
        QCOMPARE(log.lines().first(), QStringLiteral("[AuthNotifier] Starting initialization..."));
        QVERIFY(log.contains(QStringLiteral("[AuthNotifier] Session restored: yes")));
    }

    // The stored ids are restored on their own, even when there is no token and so no user.
    void idsWithoutTokenGiveNoUser() {
        PreferencesStore &store = env->services().preferences();
        store.setString(SessionKeys::selectedBranch, "/branch/mitte");
        store.setString(SessionKeys::selectedStaff, "s-anna");
        AuthNotifier notifier(authService(), store);
        QTRY_VERIFY(notifier.state().has_value());
        QVERIFY(!notifier.state()->user);
        QCOMPARE(notifier.state()->selectedBranchId, std::optional<QString>("/branch/mitte"));
        QCOMPARE(notifier.state()->selectedStaffId, std::optional<QString>("s-anna"));
    }

    // Selecting keeps what is already chosen; clearing keeps what lies above it, and a login
    // error survives selections but not a clear of branch and staff.
    void selectionsAndClears() {
        AuthNotifier notifier(authService(), env->services().preferences());
        QTRY_VERIFY(notifier.state().has_value());
        await(notifier.login("chef", "falsch"));
        QCOMPARE(notifier.state()->error, std::optional<QString>("Ungültige Anmeldedaten"));
        await(notifier.selectBranch("/branch/mitte"));
        QCOMPARE(notifier.state()->error, std::optional<QString>("Ungültige Anmeldedaten"));
        await(notifier.clearBranchAndStaffSelection());
        // Equality with a default AuthState also proves that the login error is gone.
        QCOMPARE(*notifier.state(), AuthState{});

        await(notifier.login("chef", "demo1234"));
        QCOMPARE(notifier.state()->user->id, QStringLiteral("u-chef"));
        // The staff member is chosen before the branch here, to show that choosing a branch does
        // not reset the staff id.
        await(notifier.selectStaff("s-anna"));
        await(notifier.selectBranch("/branch/mitte"));
        QCOMPARE(notifier.state()->selectedStaffId, std::optional<QString>("s-anna"));
        QCOMPARE(env->services().preferences().getString(SessionKeys::selectedBranch),
                 std::optional<QString>("/branch/mitte"));
        // Clearing the staff member has to remove the stored key as well, or the next start would
        // restore the old choice.
        await(notifier.clearStaffSelection());
        QCOMPARE(notifier.state()->selectedBranchId, std::optional<QString>("/branch/mitte"));
        QVERIFY(!notifier.state()->selectedStaffId);
        QVERIFY(!env->services().preferences().contains(SessionKeys::selectedStaff));
        await(notifier.clearBranchAndStaffSelection());
        QVERIFY(notifier.state()->user && !notifier.state()->selectedBranchId);

        // A new login takes over neither the stored branch nor a staff member.
        await(notifier.selectBranch("/branch/mitte"));
        await(notifier.login("chef", "demo1234"));
        QVERIFY(!notifier.state()->selectedBranchId);
        await(notifier.logout());
        QCOMPARE(*notifier.state(), AuthState{});
        // Logging out leaves no key at all in the store, so a restart finds nothing to restore.
        QVERIFY(env->services().preferences().keys().isEmpty());
    }

    void disposedNotifierSetsNothing() {
        AuthNotifier notifier(authService(), env->services().preferences());
        QTRY_VERIFY(notifier.state().has_value());
        // Holding the reply for 150 ms lets dispose() run while the login is still under way. The
        // spy is set up after the first restore, so it counts only what the login causes.
        env->backend().setFault("/api/pos/login", FakeFault::delayed(150));
        QSignalSpy spy(&notifier, &AuthNotifier::changed);
        auto login = notifier.login("chef", "demo1234");
        QVERIFY(notifier.isLoading());
        notifier.dispose();
        await(std::move(login));
        // The finished login no longer sets a state, so the notifier stays at loading and sends no
        // further signal.
        QVERIFY(notifier.isLoading());
        QCOMPARE(spy.count(), 1); // only the loading of the login itself

        LogCapture log;
        // After disposal a new login gives up at once and says so in the log, while a branch
        // selection is still written to the store without a signal.
        await(notifier.login("chef", "demo1234"));
        QVERIFY(log.contains("[AuthNotifier] Not mounted, aborting login"));
        await(notifier.selectBranch("/branch/mitte"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(env->services().preferences().getString(SessionKeys::selectedBranch),
                 std::optional<QString>("/branch/mitte")); // the store still follows
    }

    // A restore slower than its limit ends signed out; the late reply still reaches the store and
    // touches nothing that is gone.
    void slowRestoreTimesOut() {
        PreferencesStore &store = env->services().preferences();
        store.setString(SessionKeys::authToken, "u-chef");
        env->backend().state()["sessionUserId"] = "u-chef";
        // The reply is held far beyond the limit: signed out and the console line prove the limit
        // ended the restore, not a bound on the test's own wait.
        env->backend().setFault("/api/pos/me", FakeFault::delayed(2000));
        LogCapture log;
        // Each limit is 60 ms against a reply held for 2000 ms, so the timeout comes long before
        // the answer.
        auto notifier = std::make_unique<AuthNotifier>(authService(), store, AuthNotifier::Limits{60ms, 60ms, 60ms});
        QTRY_VERIFY(notifier->state().has_value());
        QVERIFY(!notifier->state()->user);
        QVERIFY(log.contains("[AuthNotifier] Timeout restoring session"));
        QVERIFY(log.contains("[AuthNotifier] Session restored: no"));
        // The notifier is destroyed while the request is still open. User data turning up in the
        // store later shows that the late reply was handled without it.
        notifier.reset();
        QTRY_VERIFY_WITH_TIMEOUT(store.contains(SessionKeys::userData), 10000);
    }

    // While the preferences load, the session sits on the placeholder store: nothing can be
    // written and a login fails. Once loaded, a new notifier restores from the real store.
    void providerMakesNewNotifierWhenStoreLoads() {
        const QString file = env->tempPath("session.json");
        {
            // A separate store writes the session file and is gone before the second one is
            // created on the same path. That second store stays unloaded until preferences.load()
            // below.
            PreferencesStore seed(file);
            seed.load();
            seed.setString(SessionKeys::authToken, "u-chef");
            seed.setString(SessionKeys::selectedBranch, "/branch/mitte");
        }
        env->backend().state()["sessionUserId"] = "u-chef";
        PreferencesStore store(file);
        SharedPreferencesProvider preferences(store);
        AuthStateProvider provider(env->services().apiClient(), preferences);
        QSignalSpy changed(&provider, &AuthStateProvider::changed);

        QTRY_VERIFY(provider.value().data.has_value());
        QCOMPARE(*provider.value().data, AuthState{});
        await(provider.notifier().login("chef", "demo1234"));
        QVERIFY(provider.error().startsWith("Unbekannter Fehler: "));
        // The placeholder store has no token, so the backend must not have been asked for the user
        // even though it has a session.
        QVERIFY(env->backend().requestsTo("/api/pos/me").isEmpty());

        // QPointer turns null when the old notifier is deleted. The check after the load accepts
        // that, or a notifier that still exists but is no longer mounted.
        QPointer<AuthNotifier> placeholderNotifier(&provider.notifier());
        const int before = changed.count();
        QVERIFY(preferences.load());
        // Checked right after load() with no waiting: the provider has to swap its notifier and
        // report loading within that call, so that nobody sees the placeholder's signed-out state
        // as the result.
        QVERIFY(changed.count() > before);
        QVERIFY(!placeholderNotifier || !placeholderNotifier->mounted());
        QVERIFY(provider.loading());
        QTRY_VERIFY(provider.value().data.has_value());
        QCOMPARE(provider.value().data->user->id, QStringLiteral("u-chef"));
        QCOMPARE(provider.value().data->selectedBranchId, std::optional<QString>("/branch/mitte"));
        // Compares addresses: the service must now work on the loaded store itself.
        QCOMPARE(provider.authService().store(), &store);
    }

private:
    // Builds a new service on each call, over the API client and the store of the current
    // environment. It must not be used after cleanup() has reset env.
    AuthService authService() { return AuthService(env->services().apiClient(), env->services().preferences()); }
    std::unique_ptr<TestEnv> env;
};

} // namespace tst_auth_notifier

QTEST_MAIN(tst_auth_notifier::TestAuthNotifier)
#include "tst_auth_notifier.moc"
