// The change-server dialog: a successful save moves the till to the new server (five settings
// kept, signed out, login page) even though the sign-out replaces the page stack under the
// dialog; a failed or dismissed save changes nothing.
#include "core/auth/auth_state_provider.h"
#include "core/config/server_config_notifier.h"
#include "core/error/message_center.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/providers/staff_provider.h"
#include "core/routing/app_router_provider.h"
#include "core/utils/preferences_store.h"
#include "demo_routes.h"
#include "features/change_server/change_server_dialog.h"
#include "core/dialogs/dialog_service.h"
#include "test_env.h"

#include <QTest>

namespace tst_change_server {

// Works with two backends: the environment's own, on which the till starts, and a second one it is
// to move to. Counting the requests at each shows which server was really asked.
class TestChangeServer : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Held by pointer so that a test can shut it down midway and leave an address where nobody
    // answers.
    std::unique_ptr<FakeBackend> newServer;

    // Gives an empty text while there is no router, so the waiting checks can poll it at any time.
    QString location() {
        AppRouter *router = env->services().routerProvider().router();
        return router ? router->currentLocation() : QString();
    }
    // Sorted, so that comparing two lists does not depend on the order in which the store returns
    // its keys.
    QStringList storedKeys() {
        QStringList keys = env->services().preferences().keys();
        keys.sort();
        return keys;
    }
    // Signed in on the first server with branch and staff, on the table map, with device and
    // printer settings stored beside the session.
    void useTheTill() {
        PreferencesStore &store = env->services().preferences();
        // The order matters: the server comes first, then the sign-in state must have finished
        // loading, and only then can login, branch and staff follow, each awaited before the next.
        await(env->services().serverConfig().setServerUrl(env->backend().baseUrl()));
        QTRY_VERIFY(!env->services().authState().loading());
        await(env->services().authState().notifier().login("chef", "demo1234"));
        await(env->services().authState().notifier().selectBranch("/branch/mitte"));
        await(env->services().authState().notifier().selectStaff("s-anna"));
        store.setString("printer_ip", "192.168.1.50");
        store.setInt("printer_port", 9100);
        store.setString("printer_model", "tm-m30");
        store.setBool("device_lock_after_checkout", true);
        // This setting and the next are stored to be lost: neither is among the five keys expected
        // after a successful change.
        store.setBool("device_show_all_categories", true);
        store.setString("qr_notified_quantities", "{}");
        QTRY_COMPARE_WITH_TIMEOUT(location(), QStringLiteral("/map/mitte"), 5000);
        // Fills the staff cache from the first server. successfulChange() relies on this: it
        // expects the cached data to be gone later, and exactly this one request at the old
        // server.
        await(env->services().staffProvider().read("/branch/mitte"));
    }
    // Starts the dialog without waiting for its end and returns its state, or null if none is
    // open. The flag is set by reference when the dialog's task ends, so the caller's variable
    // must live until then.
    ChangeServerDialogState *openDialog(bool &finished) {
        // Everything comes in as a parameter and nothing is captured: a coroutine's frame keeps
        // its parameters, but captures would be gone with the lambda object as soon as this
        // function returns.
        auto show = [](AppServices &services, RoutePage *page, bool &finished) -> QCoro::Task<> {
            co_await showChangeServerDialog(services, services.serverConfig().serverUrl(), page);
            finished = true;
        };
        show(env->services(), env->services().routerProvider().router()->currentPage(), finished);
        return env->services().dialogs().top<ChangeServerDialogState>();
    }

private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        // Loads the preferences before a test stores or lists any.
        env->services().sharedPreferences().load();
        newServer = std::make_unique<FakeBackend>(env->backend().token());
        newServer->loadFixtures();
        installDemoRoutes(*newServer);
        // A port of 0 means the server did not start; without this check the tests would fail
        // later with a misleading connection error.
        QVERIFY(newServer->start() != 0);
    }
    void cleanup() {
        // The till goes first, so it is gone before the server it may have moved to.
        env.reset();
        newServer.reset();
    }

    void successfulChange() {
        useTheTill();
        bool finished = false;
        ChangeServerDialogState *dialog = openDialog(finished);
        QVERIFY(dialog);
        QCOMPARE(dialog->initialAddress(), env->backend().baseUrl());
        QVERIFY(dialog->barrierDismissible());
        // The slash at the end is added on purpose: the stored address is compared below with the
        // plain base address, so saving has to remove it.
        dialog->save(newServer->baseUrl() + "/");
        // Checked straight after the call: the dialog must show that it is busy before save()
        // returns, not only once a reply arrives.
        QVERIFY(dialog->loading());
        QTRY_VERIFY(finished);
        QTRY_COMPARE(location(), QStringLiteral("/login"));
        QCOMPARE(storedKeys(), (QStringList{"device_lock_after_checkout", "printer_ip", "printer_model", "printer_port",
                                            "server_url"}));
        QCOMPARE(env->services().preferences().getString("server_url"), std::optional<QString>(newServer->baseUrl()));
        // The address is held in three places, the stored preference, the server setting and the
        // API configuration, and all of them have to agree.
        QCOMPARE(env->services().serverConfig().serverUrl(), std::optional<QString>(newServer->baseUrl()));
        QCOMPARE(env->services().apiConfig().baseUrl(), newServer->baseUrl());
        QVERIFY(!env->services().authState().value().data->user);
        QVERIFY(env->services().dialogs().openDialogs().isEmpty());
        // Data read from now on comes from the new server; nothing of the old one is kept.
        QVERIFY(!env->services().staffProvider().peek("/branch/mitte").hasData());
        await(env->services().staffProvider().read("/branch/mitte"));
        // One request at each server: the old one got its from useTheTill(), the new one from the
        // read just above. A second at the old server would mean the till still talks to it.
        QCOMPARE(newServer->requestsTo("/api/pos/staff/mitte").size(), 1);
        QCOMPARE(env->backend().requestsTo("/api/pos/staff/mitte").size(), 1);
    }

    void failedCheckChangesNothing() {
        useTheTill();
        // Taken after useTheTill(), which itself stores keys, so that only changes made by the
        // dialog can differ.
        const QStringList before = storedKeys();
        // The address is copied before the server is destroyed in the next line.
        const QString unreachable = newServer->baseUrl();
        newServer.reset(); // nobody answers there any more
        bool finished = false;
        ChangeServerDialogState *dialog = openDialog(finished);
        dialog->save(unreachable);
        QTRY_VERIFY(!dialog->loading());
        QVERIFY2(dialog->errorText().startsWith("Verbindungsfehler: "), qPrintable(dialog->errorText()));
        // A failed check leaves the dialog open for another try; its task ends only with the
        // cancel() below.
        QVERIFY(!finished);
        QCOMPARE(storedKeys(), before);
        QCOMPARE(env->services().serverConfig().serverUrl(), std::optional<QString>(env->backend().baseUrl()));
        QCOMPARE(location(), QStringLiteral("/map/mitte"));
        dialog->cancel();
        QTRY_VERIFY(finished);
    }

    // Dismissed (a tap outside) while the check runs: the answer, when it comes, changes nothing.
    void dismissedDuringTheCheckChangesNothing() {
        useTheTill();
        const QStringList before = storedKeys();
        // Holds the reply back for 300 ms, so that dismiss() comes before it.
        newServer->setFault("/api/health", FakeFault::delayed(300));
        bool finished = false;
        ChangeServerDialogState *dialog = openDialog(finished);
        dialog->save(newServer->baseUrl());
        dialog->dismiss();
        QTRY_VERIFY(finished);
        // Makes sure the check really went out; otherwise the test would pass without any late
        // answer to ignore.
        QTRY_COMPARE(newServer->requestsTo("/api/health").size(), 1);
        // Longer than the 300 ms delay, so the answer has come in before the settings are
        // compared.
        QTest::qWait(500);
        QCOMPARE(storedKeys(), before);
        QCOMPARE(env->services().serverConfig().serverUrl(), std::optional<QString>(env->backend().baseUrl()));
        QVERIFY(env->services().authState().value().data->user);
    }

    void noServerShowsAnEmptyField() {
        bool finished = false;
        // Not openDialog(), since that passes the stored address and the current page; here there
        // is neither, and nobody is signed in.
        auto show = [](AppServices &services, bool &finished) -> QCoro::Task<> {
            co_await showChangeServerDialog(services, std::nullopt, nullptr);
            finished = true;
        };
        show(env->services(), finished);
        auto *dialog = env->services().dialogs().top<ChangeServerDialogState>();
        QCOMPARE(dialog->initialAddress(), QString());
        dialog->cancel();
        QTRY_VERIFY(finished);
    }
};

} // namespace tst_change_server

QTEST_MAIN(tst_change_server::TestChangeServer)
#include "tst_change_server.moc"
