// Server address: normalisation, the reachability probes against a real local server, the
// wipe on a change of server, and the notifier's initial load with its limits.
#include "core/config/server_config_notifier.h"
#include "core/config/server_config_service.h"
#include "core/network/network_transfer.h"
#include "core/providers/company_settings_provider.h"
#include "core/providers/current_branch_id.h"
#include "core/providers/pos_settings_provider.h"
#include "core/services/customer_notifier.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "test_env.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QCoroTimer>
#include <QTimer>

namespace tst_server_config {

namespace {
// A store whose reads take their time or fail, for the initial load's limits.
class SlowService : public ServerConfigService {
public:
    using ServerConfigService::ServerConfigService;
    // The delays and the failure are applied before the real read, which then runs unchanged. They
    // have to be set before a notifier is built on this service, since building it starts the
    // load.
    std::chrono::milliseconds configuredDelay{0};
    std::chrono::milliseconds urlDelay{0};
    bool failConfigured = false;

    // An exception thrown in a coroutine is kept in its task and rethrown where the task is
    // awaited, so the notifier meets this one at its own co_await.
    QCoro::Task<bool> isConfigured() override {
        co_await sleep(configuredDelay);
        if (failConfigured)
            throw std::runtime_error("Speicher defekt");
        co_return co_await ServerConfigService::isConfigured();
    }
    QCoro::Task<std::optional<QString>> getServerUrl() override {
        co_await sleep(urlDelay);
        co_return co_await ServerConfigService::getServerUrl();
    }

private:
    static QCoro::Task<> sleep(std::chrono::milliseconds delay) {
        // Without a delay the coroutine ends here and needs no turn of the event loop, so
        // undelayed rows behave like the plain service.
        if (delay.count() == 0)
            co_return;
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(delay);
        // The timer lives in the coroutine frame and so survives the suspension. It can fire only
        // once the event loop runs, so starting it before this wait loses no timeout.
        co_await qCoro(timer).waitForTimeout();
    }
};

// A port on which nothing listens.
quint16 closedPort() {
    // The server's destructor frees the port on return; the number is taken while it is still
    // listening.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}
} // namespace

class TestServerConfig : public QObject {
    Q_OBJECT
private slots:
    void normalizeUrl_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blanks trimmed") << "  https://a.example  " << "https://a.example";
        QTest::newRow("tenant name gets https") << "meinbetrieb" << "https://meinbetrieb";
        QTest::newRow("http kept") << "http://x" << "http://x";
        QTest::newRow("upper-case scheme is no scheme") << "HTTPS://x" << "https://HTTPS://x";
        QTest::newRow("one of two slashes dropped") << "x//" << "https://x/";
        QTest::newRow("one slash dropped") << "https://x/" << "https://x";
        QTest::newRow("empty") << "" << "https://";
    }
    void normalizeUrl() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(ServerConfigService::normalizeUrl(input), expected);
    }

    // Health is asked first, and its 200 settles the matter. An error status there leads to a
    // second request to /api, whose answer then decides.
    void probes_data() {
        QTest::addColumn<int>("healthStatus"); // 0: the demo's own 200
        QTest::addColumn<int>("apiStatus");    // 0: the demo's own reply (404: no route)
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("apiRequests");
        QTest::newRow("health 200") << 0 << 0 << true << "Server erfolgreich verbunden" << 0;
        // 204 is no error status, so there is no second try, but only a 200 counts as a healthy
        // server.
        QTest::newRow("health 204 is refused at once") << 204 << 0 << false << "Server nicht erreichbar" << 0;
        // A 404 from /api still proves that a server answered, so it counts as connected, while a
        // 204 or 503 in the same place does not.
        QTest::newRow("404 then 404") << 404 << 404 << true << "Server erfolgreich verbunden" << 1;
        QTest::newRow("500 then 200") << 500 << 200 << true << "Server erfolgreich verbunden" << 1;
        QTest::newRow("500 then 204") << 500 << 204 << false << "Server nicht erreichbar" << 1;
        QTest::newRow("500 then 503") << 500 << 503 << false << "Verbindungsfehler: HTTP-Status 503" << 1;
    }
    void probes() {
        QFETCH(int, healthStatus);
        QFETCH(int, apiStatus);
        QFETCH(bool, success);
        QFETCH(QString, message);
        QFETCH(int, apiRequests);
        TestEnv env;
        if (healthStatus)
            env.backend().setFault("/api/health", {healthStatus, 0, false, {}});
        if (apiStatus)
            env.backend().setFault("/api", {apiStatus, 0, false, {}});
        ServerConfigService service(env.services().preferences());
        // Blanks and a trailing slash are added so that the returned address shows whether it was
        // normalised.
        const QString typed = "  " + env.backend().baseUrl() + "/ ";
        const ServerValidationResult result = await(service.validateServerUrl(typed));
        QCOMPARE(result.success, success);
        QCOMPARE(result.message, message);
        // A connection error hands back the text exactly as typed; any other outcome, including a
        // refusal, returns the normalised address.
        QCOMPARE(result.url, message.startsWith("Verbindungsfehler") ? typed : env.backend().baseUrl());
        // Matches the exact path: the request to /api/health is not counted, or the rows expecting
        // 0 would fail.
        QCOMPARE(env.backend().requestsTo("/api").size(), apiRequests);
        // The address is not trusted yet: the installation's token must not go there.
        for (const FakeRequest &request : env.backend().requests())
            QVERIFY2(request.header("authorization").isEmpty(), qPrintable(request.path));
    }

    void probeWithoutServerReportsConnectionError() {
        TestEnv env;
        ServerConfigService service(env.services().preferences());
        const QString address = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
        const ServerValidationResult result = await(service.validateServerUrl(address));
        QVERIFY(!result.success);
        // The prefix is 19 characters long, so a longer message is one that also carries the
        // reason.
        QVERIFY2(result.message.startsWith("Verbindungsfehler: ") && result.message.size() > 19,
                 qPrintable(result.message));
        QCOMPARE(result.url, address);

        const ServerValidationResult empty = await(service.validateServerUrl(""));
        QVERIFY(!empty.success);
        QVERIFY(empty.message.startsWith("Verbindungsfehler: "));
    }

    // A server that accepts and stays silent: each probe gives up after its limit.
    void silentServerTimesOut() {
        TestEnv env;
        // The third value is what makes the fake accept the request and never answer. Both paths
        // need it, since a reply from /api would settle the probe.
        env.backend().setFault("/api/health", {0, 0, true, {}});
        env.backend().setFault("/api", {0, 0, true, {}});
        // The limit holds for each request, so two silent ones take about 400 ms in all.
        ServerConfigService service(env.services().preferences(), std::chrono::milliseconds(200));
        QElapsedTimer timer;
        timer.start();
        const ServerValidationResult result = await(service.validateServerUrl(env.backend().baseUrl()));
        QVERIFY(!result.success);
        QVERIFY2(result.message.startsWith("Verbindungsfehler: Zeitüberschreitung"), qPrintable(result.message));
        // A timeout on the health request leads on to /api, just as an error status does.
        QCOMPARE(env.backend().requestsTo("/api").size(), 1);
        // Far above the expected 400 ms, so a slow machine passes while a hanging probe is still
        // caught.
        QVERIFY(timer.elapsed() < 5000);
    }

    void resetKeepsExactlyTheDeviceKeys() {
        TestEnv env;
        PreferencesStore &store = env.services().preferences();
        // Each key gets the same value, so what remains shows which were kept. The prefix does not
        // decide it: device_lock_after_checkout stays and device_show_all_categories goes.
        for (const char *key : {"server_url", "auth_token", "user_data", "selected_branch", "selected_staff",
                                   "printer_ip", "printer_port", "printer_model", "device_lock_after_checkout",
                                   "device_show_all_categories", "qr_notified_quantities", "pos-view-mode"})
            QVERIFY(store.setString(key, "alt"));
        ServerConfigService service(store);
        QCOMPARE(await(service.resetForServerChange(" neuerbetrieb/")), QStringLiteral("https://neuerbetrieb"));
        QStringList keys = store.keys();
        // Sorted so that the comparison does not depend on the order in which the store lists its
        // keys.
        keys.sort();
        QCOMPARE(keys, QStringList({"device_lock_after_checkout", "printer_ip", "printer_model", "printer_port",
                                    "server_url"}));
        // The address is written anew rather than kept, while the printer's entry still has its
        // old value.
        QCOMPARE(store.getString("server_url"), QStringLiteral("https://neuerbetrieb"));
        QCOMPARE(store.getString("printer_ip"), QStringLiteral("alt"));
    }

    // The flag and the address are read separately, each under its own time limit, so a row can
    // end as configured and still have no address.
    void initialLoad_data() {
        QTest::addColumn<QString>("stored"); // "-": nothing stored
        QTest::addColumn<int>("configuredDelay");
        QTest::addColumn<int>("urlDelay");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<bool>("configured");
        QTest::addColumn<QString>("url"); // "-": none
        QTest::addColumn<QString>("logLine");
        QTest::newRow("nothing stored") << "-" << 0 << 0 << false << false << "-"
                                        << "No server URL configured, ApiConfig will use development URL";
        // A stored but empty address counts as not configured, and the notifier reports it as no
        // address at all.
        QTest::newRow("empty text") << "" << 0 << 0 << false << false << "-" << "isConfigured: false";
        QTest::newRow("stored") << "https://a.example" << 0 << 0 << false << true << "https://a.example"
                                << "Initialization complete. State: isConfigured=true, serverUrl=https://a.example";
        // A delay of 400 ms exceeds the limit of 100 ms given to the notifier. Without the flag
        // the address is dropped too, though the store has one.
        QTest::newRow("flag read times out") << "https://a.example" << 400 << 0 << false << false << "-"
                                             << "Timeout checking isConfigured, assuming false";
        // The flag was read in time and stays true; only the address is missing, so ApiConfig ends
        // up without a custom one.
        QTest::newRow("address read times out") << "https://a.example" << 0 << 400 << false << true << "-"
                                                << "Timeout getting server URL";
        QTest::newRow("store fails") << "https://a.example" << 0 << 0 << true << false << "-"
                                     << "ERROR during initialization: Speicher defekt";
    }
    void initialLoad() {
        QFETCH(QString, stored);
        QFETCH(int, configuredDelay);
        QFETCH(int, urlDelay);
        QFETCH(bool, fail);
        QFETCH(bool, configured);
        QFETCH(QString, url);
        QFETCH(QString, logLine);
        TestEnv env;
        if (stored != "-")
            env.services().preferences().setString("server_url", stored);
        // Declared before the notifier and so destroyed after it, which keeps the service alive
        // for as long as the notifier uses it.
        SlowService service(env.services().preferences());
        service.configuredDelay = std::chrono::milliseconds(configuredDelay);
        service.urlDelay = std::chrono::milliseconds(urlDelay);
        service.failConfigured = fail;
        ApiConfig &apiConfig = env.services().apiConfig();
        // A value that no row expects, so the later comparison shows that the load replaced it,
        // even where the result is no address.
        apiConfig.customServerUrl = QStringLiteral("https://vom-start");
        LogCapture log;
        // Building the notifier is enough to start the load; nothing else in this test asks for
        // it.
        ServerConfigNotifier notifier(service, apiConfig, {std::chrono::milliseconds(100), std::chrono::milliseconds(100)});
        QSignalSpy flips(&notifier, &ServerConfigNotifier::configuredChanged);
        if (configuredDelay || urlDelay)
            QVERIFY(!notifier.isConfigured()); // nothing counts as configured before the load ends
        // Keeps the event loop running while it waits, which the timers and the suspended reads
        // need to make progress.
        QTRY_VERIFY(notifier.initialLoadDone());
        QCOMPARE(notifier.isConfigured(), configured);
        const std::optional<QString> expectedUrl = url == "-" ? std::nullopt : std::optional<QString>(url);
        QCOMPARE(notifier.serverUrl(), expectedUrl);
        // After a failing read only the notifier's own state is compared, not what ApiConfig
        // holds.
        if (!fail)
            QCOMPARE(apiConfig.customServerUrl, expectedUrl);
        QVERIFY2(log.contains("[ServerConfigNotifier] " + logLine), qPrintable(log.lines().join('\n')));
        // Without a delay the load may end before the spy is connected, so flips are counted only
        // in the delayed rows: one if the flag turned true, none if its read timed out.
        if (configuredDelay || urlDelay)
            QCOMPARE(flips.size(), configured ? 1 : 0);
        // Longer than the 400 ms delay, so the abandoned read resumes while the service and the
        // notifier still exist.
        QTest::qWait(500); // a late read must not change anything or crash
    }

    // The flag tells the router; the address alone does not. Each change of the address in use
    // tells the holders of server data.
    void flagAndServerChangeSignals() {
        TestEnv env;
        // This is the application's own notifier, not a separate one, so the link from it to
        // AppServices::serverChanged is tested as well.
        ServerConfigNotifier &notifier = env.services().serverConfig();
        // The initial load has to be over before the spies are attached, or its own changes could
        // be counted with those made below.
        QTRY_VERIFY(notifier.initialLoadDone());
        QSignalSpy flips(&notifier, &ServerConfigNotifier::configuredChanged);
        QSignalSpy urls(&notifier, &ServerConfigNotifier::serverUrlChanged);
        QSignalSpy serverChanges(&env.services(), &AppServices::serverChanged);

        await(notifier.setServerUrl("https://eins.example"));
        QCOMPARE(flips.size(), 1);
        QCOMPARE(env.services().apiConfig().customServerUrl, QStringLiteral("https://eins.example"));
        QCOMPARE(env.services().preferences().getString("server_url"), QStringLiteral("https://eins.example"));

        await(notifier.setServerUrl("https://zwei.example"));
        QCOMPARE(flips.size(), 1); // still configured: no new router
        QCOMPARE(urls.size(), 2);
        QCOMPARE(serverChanges.size(), 2);

        await(notifier.setServerUrl("https://zwei.example"));
        QCOMPARE(serverChanges.size(), 2); // the same server keeps its data

        env.services().preferences().setString("auth_token", "u1");
        // Changing the server also wipes the session, as the missing token below shows. The
        // notifier does not pass through an unconfigured state meanwhile: the flip count stays at
        // 1.
        QCOMPARE(await(notifier.changeServer("drei.example")), QStringLiteral("https://drei.example"));
        QCOMPARE(notifier.serverUrl(), QStringLiteral("https://drei.example"));
        QCOMPARE(env.services().apiConfig().customServerUrl, QStringLiteral("https://drei.example"));
        QVERIFY(!env.services().preferences().contains("auth_token"));
        QCOMPARE(flips.size(), 1);
        QCOMPARE(serverChanges.size(), 3);

        // Clearing turns the flag off, which is the second flip, and counts as a change of server,
        // so held data is dropped here too.
        await(notifier.clearServerUrl());
        QCOMPARE(flips.size(), 2);
        QVERIFY(!notifier.isConfigured());
        QCOMPARE(env.services().apiConfig().customServerUrl, std::nullopt);
        QVERIFY(!env.services().preferences().contains("server_url"));
        QCOMPARE(serverChanges.size(), 4);
    }

    // One business's data must never be shown for, or sent to, another business's backend.
    void serverChangeDropsServerData() {
        TestEnv env;
        AppServices &services = env.services();
        // Points the application at the fake backend first, so that the reads below get answers.
        // The branch is set afterwards because a change of server clears it.
        await(services.serverConfig().setServerUrl(env.backend().baseUrl()));
        services.currentBranchId().set(QStringLiteral("/branch/abc"));
        await(services.posSettingsProvider().read());
        await(services.companySettingsProvider().read());
        await(services.customerNotifier().loadCustomers());
        // Makes sure there is something to lose; the checks for emptiness below would otherwise
        // pass without any data having been loaded.
        QVERIFY(services.posSettingsProvider().peek().hasData());
        QVERIFY(services.companySettingsProvider().peek().hasData());
        QVERIFY(!services.customerNotifier().customers().isEmpty());

        await(services.serverConfig().changeServer("http://127.0.0.1:1"));
        QCOMPARE(services.currentBranchId().value(), std::nullopt);
        QVERIFY(!services.posSettingsProvider().peek().hasData());
        QVERIFY(!services.companySettingsProvider().peek().hasData());
        QVERIFY(services.customerNotifier().customers().isEmpty());
    }

    void storageErrorsReachTheCaller() {
        TestEnv env;
        PreferencesStore broken(env.tempPath("missing-dir/none/prefs.json")); // never loaded: writes fail
        ServerConfigService service(broken);
        ServerConfigNotifier notifier(service, env.services().apiConfig());
        // The initial load ends normally even on this store; only the writes below fail.
        QTRY_VERIFY(notifier.initialLoadDone());
        // The error has to reach the awaiting caller, who could otherwise take the address as
        // saved.
        QVERIFY_THROWS_EXCEPTION(StorageError, await(notifier.setServerUrl("https://a.example")));
        // A failed write must not leave the notifier configured, since the address would be gone
        // at the next start.
        QVERIFY(!notifier.isConfigured());
        QVERIFY_THROWS_EXCEPTION(StorageError, await(service.resetForServerChange("https://a.example")));
    }
};

} // namespace tst_server_config

// Runs with a QCoreApplication: timers and sockets need its event loop, but no window system is
// required.
QTEST_GUILESS_MAIN(tst_server_config::TestServerConfig)
#include "tst_server_config.moc"
