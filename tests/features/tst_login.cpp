// The login page's state: greeting by the injected clock, the server line, the business's name
// and hero image (fetched with the backend's headers), the login call and "Betrieb wechseln".
#include "core/auth/auth_state_provider.h"
#include "core/config/server_config_notifier.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/routing/app_router_provider.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "shared/entry/entry_branding.h"
#include "features/login/login_screen_state.h"
#include "core/services/hero_image_store.h"
#include "test_env.h"

#include <QTest>

namespace tst_login {

// Tests the login state in two ways. Where the route or the backend matters, configureServer() and
// then openScreen() bring up the real login page; where a local value is enough, a
// LoginScreenState is bound directly, without a router page.
class TestLogin : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;

    // Points the app at the fake backend. Tests that use openScreen() call this first, since that
    // helper waits for the router to arrive at "/login".
    void configureServer() {
        await(env->services().serverConfig().setServerUrl(env->backend().baseUrl()));
    }
    std::unique_ptr<LoginScreenState> openScreen() {
        AppRouterProvider &routers = env->services().routerProvider();
        // The router can still be null while this polls, so it is tested before its location is
        // read. The lambda takes the plain return inside the QTRY macro, which this function,
        // returning a pointer, could not contain.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(routers.router() && routers.router()->currentLocation() == "/login", 5000); }();
        auto state = std::make_unique<LoginScreenState>();
        state->setPage(routers.router()->currentPage());
        state->bind(env->services());
        return state;
    }

private slots:
    // A new environment for each test and data row keeps the clock, the stored server address and
    // the recorded requests apart.
    void init() {
        env = std::make_unique<TestEnv>();
        env->services().sharedPreferences().load();
    }
    void cleanup() { env.reset(); }

    // Each change of greeting is tested one minute before and exactly on the hour: morning from 5,
    // day from 12, evening from 17. From 22 the neutral greeting applies, across midnight until
    // 04:59.
    void greeting_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("greeting");
        QTest::newRow("04:59") << QTime(4, 59) << "Willkommen zurück";
        QTest::newRow("05:00") << QTime(5, 0) << "Guten Morgen";
        QTest::newRow("11:59") << QTime(11, 59) << "Guten Morgen";
        QTest::newRow("12:00") << QTime(12, 0) << "Guten Tag";
        QTest::newRow("16:59") << QTime(16, 59) << "Guten Tag";
        QTest::newRow("17:00") << QTime(17, 0) << "Guten Abend";
        QTest::newRow("21:59") << QTime(21, 59) << "Guten Abend";
        QTest::newRow("22:00") << QTime(22, 0) << "Willkommen zurück";
        QTest::newRow("00:00") << QTime(0, 0) << "Willkommen zurück";
    }
    void greeting() {
        QFETCH(QTime, time);
        // The injected clock is set before the state is bound, so the greeting depends on the row
        // and not on the machine's time.
        env->clock().set(QDateTime(QDate(2026, 12, 14), time));
        LoginScreenState state;
        state.bind(env->services());
        QTEST(state.greeting(), "greeting");
    }

    void serverHost_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        QTest::newRow("scheme and host") << "https://mitte.kasse.test" << "mitte.kasse.test";
        QTest::newRow("with port and path") << "http://127.0.0.1:8787/api" << "127.0.0.1";
        // Nothing is left once the scheme is removed. The test maps a missing host to an empty
        // string as well, so this row accepts either result.
        QTest::newRow("no host: scheme removed") << "https://" << "";
        // Without a scheme there is no host to parse out, and the text is shown as it stands.
        QTest::newRow("bare name") << "meinbetrieb" << "meinbetrieb";
    }
    void serverHost() {
        QFETCH(QString, address);
        QTEST(LoginScreenState::serverHostOf(address).value_or(QString()), "host");
        // A missing address and an empty one both give no host at all, as opposed to an empty
        // text. These two checks do not depend on the row.
        QCOMPARE(LoginScreenState::serverHostOf(std::nullopt), std::nullopt);
        QCOMPARE(LoginScreenState::serverHostOf(QString()), std::nullopt);
    }

    void displayName_data() {
        QTest::addColumn<std::optional<QString>>("company");
        QTest::addColumn<QString>("name");
        QTest::newRow("name trimmed") << std::optional<QString>(" Gasthaus Kelvarion ") << "Gasthaus Kelvarion";
        // Trimming leaves nothing, so the name falls back to the same default as when the company
        // has none.
        QTest::newRow("blanks only") << std::optional<QString>("   ") << "Kelvarion POS";
        QTest::newRow("none") << std::optional<QString>() << "Kelvarion POS";
    }
    void displayName() {
        QFETCH(std::optional<QString>, company);
        QTEST(EntryBranding::displayNameFor(company), "name");
    }

    // The user name goes out trimmed, the password as typed; a 401 shows the session's error.
    void loginSendsTrimmedNameAndShowsTheError() {
        configureServer();
        auto state = openScreen();
        state->login("  chef  ", " demo1234 ");
        // True directly after the call, before the event loop has run, so the page can show the
        // login as busy at once.
        QVERIFY(state->loggingIn());
        QTRY_VERIFY(!env->services().authState().loading());
        const QJsonObject body = env->backend().requestsTo("/api/pos/login").constLast().jsonObject();
        QCOMPARE(body.value("username").toString(), QStringLiteral("chef"));
        // The blanks are kept, which makes this a different password from the "demo1234" that
        // signs in below; that is why the backend refuses it.
        QCOMPARE(body.value("password").toString(), QStringLiteral(" demo1234 "));
        QCOMPARE(state->errorText(), QStringLiteral("Ungültige Anmeldedaten"));
    }

    void successfulLoginLeadsOnThroughTheRouter() {
        configureServer();
        auto state = openScreen();
        state->login("chef", "demo1234");
        // The test makes no navigation call of its own: the router moves on because the session
        // now has a user.
        QTRY_COMPARE(env->services().routerProvider().router()->currentLocation(), QStringLiteral("/select-branch"));
        QCOMPARE(state->errorText(), QString());
    }

    // The business's name and its hero image, fetched in C++ with the backend's headers.
    void brandingWithHeroImage() {
        // Set before the server is configured, so that the first request for the settings already
        // finds the name. Its blanks must be gone in the displayed name.
        env->backend().state()["companySettings"] = QJsonObject{{"id", "c"}, {"companyName", "  Zur Linde "}};
        configureServer();
        auto state = openScreen();
        EntryBranding *branding = state->branding();
        // The source stays empty until the image has been fetched and stored, so this wait also
        // covers the request examined below.
        QTRY_VERIFY(!branding->heroSource().isEmpty());
        QCOMPARE(branding->displayName(), QStringLiteral("Zur Linde"));
        QVERIFY(branding->hasHeroImage());
        const auto requests = env->backend().requestsTo("/api/pos/hero-image/image");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().header("authorization"), "Bearer " + env->backend().token().toUtf8());
        QCOMPARE(requests.first().header("accept"), QByteArray("application/json"));
        const QString id = branding->heroSource().mid(QStringLiteral("image://kpos/").size());
        QVERIFY(!env->services().heroImages().image(id).isNull());
        QCOMPARE(state->serverHost(), QStringLiteral("127.0.0.1"));
    }

    void heroImageFailureIsLoggedAndLeftOut() {
        // The capture starts before the server is configured, so a message logged early is not
        // missed.
        LogCapture log;
        env->backend().setFault("/api/pos/hero-image/image", FakeFault{500, 0, false, "{}"});
        configureServer();
        auto state = openScreen();
        QTRY_VERIFY(log.contains("[LoginScreen] Hero image failed to load: "));
        // hasHeroImage() stays true after the failed fetch; the empty source is what tells that
        // there is no picture to draw.
        QVERIFY(state->branding()->hasHeroImage());
        QCOMPARE(state->branding()->heroSource(), QString());
    }

    // Reached without a server: no company settings are asked for and no server line shows.
    void noServerNoSettingsNoServerLine() {
        LoginScreenState state;
        state.bind(env->services());
        // Gives an unwanted settings request time to reach the backend before the check that there
        // was none.
        QTest::qWait(50);
        QCOMPARE(state.serverHost(), QString());
        QVERIFY(env->backend().requestsTo("/api/pos/company-settings").isEmpty());
        QCOMPARE(state.branding()->displayName(), QStringLiteral("Kelvarion POS"));
    }

    void passwordToggle() {
        LoginScreenState state;
        state.bind(env->services());
        // The password starts hidden, and two toggles lead back to that.
        QVERIFY(state.passwordHidden());
        state.togglePasswordHidden();
        QVERIFY(!state.passwordHidden());
        state.togglePasswordHidden();
        QVERIFY(state.passwordHidden());
    }

    void changeBusinessLeadsToServerSetup() {
        configureServer();
        auto state = openScreen();
        state->changeBusiness();
        QTRY_COMPARE(env->services().routerProvider().router()->currentLocation(), QStringLiteral("/server-setup"));
        // The stored address is removed rather than set to an empty text, so reading the key gives
        // no value.
        QCOMPARE(env->services().preferences().getString("server_url"), std::nullopt);
    }
};

} // namespace tst_login

QTEST_MAIN(tst_login::TestLogin)
#include "tst_login.moc"
