// The server setup screen's state: the tenant name rule, the preview, the check against the
// backend, and what a successful check leaves behind (stored address, no session, login).
#include "core/auth/auth_state_provider.h"
#include "core/auth/session_keys.h"
#include "core/config/server_config_notifier.h"
#include "core/error/message_center.h"
#include "core/routing/app_router_provider.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "features/server_setup/server_setup_screen_state.h"
#include "core/providers/shared_preferences_provider.h"
#include "test_env.h"

#include <QTest>

namespace tst_server_setup {

using namespace std::chrono_literals;

class TestServerSetup : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

    // The state on the router's current page (server setup while nothing is configured).
    std::unique_ptr<ServerSetupScreenState> openScreen() {
        AppRouterProvider &routers = env->services().routerProvider();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(routers.router() && routers.router()->currentLocation() == "/server-setup", 5000); }();
        auto state = std::make_unique<ServerSetupScreenState>();
        state->setDelays({1ms, 1ms});
        state->setPage(routers.router()->currentPage());
        state->bind(env->services());
        return state;
    }

private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        env->services().sharedPreferences().load(); // the session lives in the real store
    }
    void cleanup() { env.reset(); }

    void buildUrl_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("url");
        QTest::newRow("tenant") << "meinbetrieb" << "https://meinbetrieb.kasse.test";
        QTest::newRow("tenant with blanks") << "  meinbetrieb " << "https://meinbetrieb.kasse.test";
        QTest::newRow("https as typed") << " https://x.example.org/ " << "https://x.example.org/";
        QTest::newRow("http as typed") << "http://127.0.0.1:8787" << "http://127.0.0.1:8787";
        QTest::newRow("blanks only") << "   " << "";
        QTest::newRow("empty") << "" << "";
    }
    void buildUrl() {
        QFETCH(QString, input);
        QTEST(ServerSetupScreenState::buildUrl(input, "kasse.test"), "url");
    }

    void capitalsBecomeSmallAndThePreviewFollows() {
        auto state = openScreen();
        state->setInput("MeinBetrieb");
        QCOMPARE(state->input(), QStringLiteral("meinbetrieb"));
        QCOMPARE(state->previewAddress(), QStringLiteral("https://meinbetrieb.kasse.test"));
        state->setInput("https://MeinBetrieb.example.org");
        QCOMPARE(state->previewAddress(), QString()); // a full address has no preview
        state->setInput("");
        QCOMPARE(state->previewAddress(), QString());
    }

    void emptyNameIsRefusedWithoutRequest() {
        auto state = openScreen();
        state->connectServer();
        await(state->settled());
        QCOMPARE(state->fieldError(), QStringLiteral("Bitte geben Sie einen Mandanten ein"));
        QVERIFY(!state->busy());
        QVERIFY(env->backend().requests().isEmpty());
    }

    // Blanks pass the form rule, become the empty address and fail the probe.
    void blanksFailWithConnectionError() {
        auto state = openScreen();
        state->setInput("   ");
        state->connectServer();
        await(state->settled());
        QVERIFY2(state->errorText().startsWith("Verbindungsfehler: "), qPrintable(state->errorText()));
        QCOMPARE(state->fieldError(), QString());
        QVERIFY(!state->busy());
        QCOMPARE(state->input(), QStringLiteral("   "));
        QCOMPARE(env->services().preferences().getString("server_url"), std::nullopt);
    }

    // An answer that is no server of ours (here: health without content).
    void unexpectedAnswer() {
        env->backend().setFault("/api/health", FakeFault::answering(204));
        auto state = openScreen();
        state->setInput(env->backend().baseUrl());
        state->connectServer();
        await(state->settled());
        QCOMPARE(state->errorText(), QStringLiteral("Server nicht erreichbar"));
        QVERIFY(!state->busy());
    }

    // "Verbinden" stores the address, ends the stored session and leads to the login page.
    void connectStoresSignsOutAndLeadsToLogin() {
        PreferencesStore &store = env->services().preferences();
        store.setString(SessionKeys::authToken, "u-chef");
        store.setString(SessionKeys::selectedBranch, "/branch/mitte");
        env->backend().state()["sessionUserId"] = "u-chef";
        AppRouterProvider &routers = env->services().routerProvider();
        QTRY_VERIFY(!env->services().authState().loading());
        QVERIFY(env->services().authState().value().data->user); // restored before the change
        // The screen as a till without a server shows it; the stored session aside, the router
        // would show another page, so the state is made without one.
        ServerSetupScreenState state;
        state.setDelays({std::chrono::milliseconds(1), std::chrono::milliseconds(1)});
        state.bind(env->services());
        state.setInput(env->backend().baseUrl() + "/");
        state.connectServer();
        QVERIFY(state.busy());
        state.connectServer(); // a second press while busy starts nothing
        QTRY_COMPARE(routers.router()->currentLocation(), QStringLiteral("/login"));
        QCOMPARE(env->backend().requestsTo("/api/health").size(), 1);
        QCOMPARE(store.getString("server_url"), std::optional<QString>(env->backend().baseUrl()));
        QCOMPARE(env->services().apiConfig().customServerUrl, std::optional<QString>(env->backend().baseUrl()));
        QVERIFY(env->services().serverConfig().isConfigured());
        QCOMPARE(store.getString(SessionKeys::authToken), std::nullopt);
        QCOMPARE(store.getString(SessionKeys::selectedBranch), std::nullopt);
        const auto &session = env->services().authState().value();
        QVERIFY(session.data && !session.data->user);
    }

    void preConfiguredAddressConnectsByItself() {
        LogCapture log;
        AppRouterProvider &routers = env->services().routerProvider();
        QTRY_VERIFY_WITH_TIMEOUT(routers.router() && routers.router()->currentLocation() == "/server-setup", 5000);
        ServerSetupScreenState state;
        state.setDelays({1ms, 1ms});
        const QString url = env->backend().baseUrl();
        state.setPreConfiguredSource([url] { return std::optional<QString>(url); });
        state.setPage(routers.router()->currentPage());
        state.bind(env->services());
        QVERIFY(state.preConfigured());
        QVERIFY(state.busy());
        QVERIFY(log.contains("[ServerSetup] Found pre-configured URL: " + url));
        QTRY_COMPARE(routers.router()->currentLocation(), QStringLiteral("/login"));
    }

    void noPreConfiguredAddressInTheStandardBuild() { QCOMPARE(ServerSetupScreenState::buildPreConfiguredUrl(), std::nullopt); }
};

} // namespace tst_server_setup

QTEST_MAIN(tst_server_setup::TestServerSetup)
#include "tst_server_setup.moc"
