/*
 * Runs AuthService's login and session restore against a fake HTTP backend and a preferences
 * store, both supplied by a TestEnv that is rebuilt for each run. A test first shapes the
 * backend's state, its fault or the server address, then builds the service and awaits one of its
 * coroutines. It then checks the returned user or the AuthException, the keys left in the store
 * and, in some tests, the requests sent and the lines logged. The order matters: faults, spies and
 * log captures have to be in place before the awaited call.
 */
#include "core/auth/auth_exception.h"
#include "core/auth/auth_service.h"
#include "core/auth/session_keys.h"
#include "core/providers/shared_preferences_provider.h"
#include "core/network/api_client.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "test_env.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace tst_auth_service {

namespace {
// Lets JSON be written without escapes: {'id':5} becomes {"id":5}. Each apostrophe is replaced, so
// a value that contains one cannot go through here.
QByteArray q(const char *text) { return QByteArray(text).replace('\'', '"'); }

// The first name differs from the backend's "Petra", so the name of a restored user tells whether
// it came from this cache or from the server.
const QString cachedUserJson = QString::fromUtf8(
    q("{'id':'u-chef','email':'alt@x.de','firstName':'Alt','lastName':'Cache','role':'admin'}"));

// An address on this machine where nothing listens.
QString deadAddress() {
    // Port 0 lets the system pick a free port. The number has to be read before close(), because a
    // server that is not listening reports port 0.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}
} // namespace

class TestAuthService : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test function and before each data row, so a fault or
    // stored key from one row cannot reach the next.
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    void loginFailures_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("messageStart");
        // A refused password has a fixed text. A failed request gives "Fehler beim Anmelden: "
        // plus detail, and a 200 reply that yields no usable user gives "Unbekannter Fehler: "
        // plus detail.
        QTest::newRow("wrong password") << "wrong password" << "Ungültige Anmeldedaten";
        QTest::newRow("server error") << "500" << "Fehler beim Anmelden: ";
        QTest::newRow("unreachable") << "unreachable" << "Fehler beim Anmelden: ";
        QTest::newRow("200 without user") << "no user" << "Unbekannter Fehler: ";
        QTest::newRow("numeric id") << "numeric id" << "Unbekannter Fehler: ";
        QTest::newRow("user missing a field") << "incomplete user" << "Unbekannter Fehler: ";
    }
    void loginFailures() {
        QFETCH(QString, situation);
        QFETCH(QString, messageStart);
        FakeBackend &backend = env->backend();
        // Only the first row replaces this password; the others send it unchanged and alter the
        // reply or the address instead.
        QString password = QStringLiteral("demo1234");
        if (situation == "wrong password")
            password = QStringLiteral("falsch");
        else if (situation == "500")
            backend.setFault("/api/pos/login", FakeFault::answering(500));
        else if (situation == "unreachable")
            env->services().apiConfig().customServerUrl = deadAddress();
        else if (situation == "no user")
            backend.setFault("/api/pos/login", FakeFault::answering(200, q("{'success':true}")));
        else if (situation == "numeric id")
            backend.setFault("/api/pos/login", FakeFault::answering(200, q("{'user':{'id':5,'email':'a','firstName':'a','lastName':'b','role':'r'}}")));
        else if (situation == "incomplete user")
            backend.setFault("/api/pos/login", FakeFault::answering(200, q("{'user':{'id':'u-x','email':'a'}}")));

        AuthService service(env->services().apiClient(), env->services().preferences());
        // QFAIL leaves the function, so the store check below is reached only after an
        // AuthException. An exception of another type is not caught here.
        try {
            await(service.login(QStringLiteral("chef"), password));
            QFAIL("login should fail");
        } catch (const AuthException &error) {
            QVERIFY2(error.message().startsWith(messageStart), qPrintable(error.message()));
            // The other two starts end in a colon and are followed by varying detail, so only this
            // message can be compared as a whole.
            if (messageStart == "Ungültige Anmeldedaten")
                QCOMPARE(error.message(), messageStart);
        }
        // A failed login must leave nothing behind. The rows answering 200 matter most here, since
        // a token written before the user was parsed would show up.
        QVERIFY(env->services().preferences().keys().isEmpty());
    }

    // Success stores the token, then the account with every key the backend sent; the password
    // travels only in the body and reaches no console line.
    void loginStoresTokenThenUserData() {
        env->backend().state()["accounts"] = QJsonArray{QJsonObject{
            {"username", "chef"}, {"password", "demo1234"},
            {"user", QJsonObject{{"id", "u-chef"}, {"email", "p@k.de"}, {"firstName", "Petra"},
                                 {"lastName", "Hofmann"}, {"role", "admin"}, {"phone", "0711"}}}}};
        PreferencesStore &store = env->services().preferences();
        // Connected before the login so that both writes are recorded in order; the first argument
        // of each recorded signal is the key.
        QSignalSpy writes(&store, &PreferencesStore::changed);
        LogCapture log;
        AuthService service(env->services().apiClient(), store);

        const User user = await(service.login(QStringLiteral("chef"), QStringLiteral("demo1234")));

        QCOMPARE(user.firstName, QStringLiteral("Petra"));
        // The account above has no branches entry, and that has to stay distinguishable from an
        // entry that is there.
        QVERIFY(!user.branches);
        QCOMPARE(writes.count(), 2);
        QCOMPARE(writes.at(0).at(0).toString(), SessionKeys::authToken);
        QCOMPARE(writes.at(1).at(0).toString(), SessionKeys::userData);
        // The stored token is the same text as the user's id in the account above.
        QCOMPARE(store.getString(SessionKeys::authToken), std::optional<QString>("u-chef"));
        // User data is kept as the backend's object, not rebuilt from the fields of User. The
        // search text has no space after the colon, so it also relies on compact JSON.
        QVERIFY(store.getString(SessionKeys::userData)->contains("\"phone\":\"0711\""));
        QVERIFY(!store.contains(SessionKeys::selectedBranch));
        // Compared byte for byte, with username first. A QJsonObject sorts its keys and would
        // write password first.
        QCOMPARE(env->backend().requestsTo("/api/pos/login").first().body,
                 q("{'username':'chef','password':'demo1234'}"));
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains("demo1234"), qPrintable(line));
    }

    // The store refuses writes, which login() reports as an AuthException, while saveBranch() lets
    // the PreferencesWriteError through to its caller.
    void loginOnPlaceholderStoreFails() {
        DummySharedPreferences placeholder;
        AuthService service(env->services().apiClient(), placeholder);
        try {
            await(service.login(QStringLiteral("chef"), QStringLiteral("demo1234")));
            QFAIL("login should fail");
        } catch (const AuthException &error) {
            QVERIFY2(error.message().startsWith("Unbekannter Fehler: "), qPrintable(error.message()));
        }
        QVERIFY_THROWS_EXCEPTION(PreferencesWriteError, await(AuthService(env->services().apiClient(), placeholder).saveBranch("b")));
    }

    // Only 401 and 403 end the session. Other failures, including a 200 reply without a usable
    // user, fall back to the cached account and keep the stored keys.
    void restoreOutcomes_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("expectedFirstName"); // empty: nobody
        QTest::addColumn<bool>("sessionKept");
        QTest::newRow("confirmed") << "ok" << "Petra" << true;
        QTest::newRow("401 signs out") << "401" << "" << false;
        QTest::newRow("403 signs out") << "403" << "" << false;
        QTest::newRow("500 keeps cached user") << "500" << "Alt" << true;
        QTest::newRow("unreachable keeps cached user") << "unreachable" << "Alt" << true;
        QTest::newRow("reply without user keeps cached user") << "no user" << "Alt" << true;
        // Copying such a value overflowed the stack at every start.
        QTest::newRow("reply nested 100000 deep keeps cached user") << "deep" << "Alt" << true;
    }
    void restoreOutcomes() {
        QFETCH(QString, situation);
        QFETCH(QString, expectedFirstName);
        QFETCH(bool, sessionKept);
        PreferencesStore &store = env->services().preferences();
        // All four session keys are filled, so the rows that sign out also show that branch and
        // staff go along with the token.
        store.setString(SessionKeys::authToken, "u-chef");
        store.setString(SessionKeys::userData, cachedUserJson);
        store.setString(SessionKeys::selectedBranch, "/branch/mitte");
        store.setString(SessionKeys::selectedStaff, "s-anna");
        env->backend().state()["sessionUserId"] = "u-chef";
        // The situation text doubles as the status: "401" becomes 401 here and appears again in
        // the expected log line. In the deep reply, 100000 nested objects plus the outer one need
        // 100001 closing braces.
        if (situation == "401" || situation == "403" || situation == "500")
            env->backend().setFault("/api/pos/me", FakeFault::answering(situation.toInt()));
        else if (situation == "unreachable")
            env->services().apiConfig().customServerUrl = deadAddress();
        else if (situation == "no user")
            env->backend().setFault("/api/pos/me", FakeFault::answering(200, q("{'ok':true}")));
        else if (situation == "deep")
            env->backend().setFault("/api/pos/me", FakeFault::answering(200, "{\"user\":" + QByteArray("{\"a\":").repeated(100000) +
                                                                        "1" + QByteArray(100001, '}')));
        LogCapture log;

        // The temporary service lives until the end of this full expression, so it outlasts the
        // awaited coroutine.
        const std::optional<User> user = await(AuthService(env->services().apiClient(), store).restoreSession());

        // A null QString equals an empty one, so the rows expecting "" match when no user came
        // back.
        QCOMPARE(user ? user->firstName : QString(), expectedFirstName);
        for (const QString &key : {SessionKeys::authToken, SessionKeys::userData, SessionKeys::selectedBranch,
                                   SessionKeys::selectedStaff})
            QCOMPARE(store.contains(key), sessionKept);
        if (!sessionKept)
            QVERIFY(log.contains(QStringLiteral("[AuthService] Token invalid (%1), logging out").arg(situation)));
        // The cache started with "Alt", so finding "Petra" shows that a confirmed session also
        // refreshes the stored user data.
        if (situation == "ok")
            QVERIFY(store.getString(SessionKeys::userData)->contains("Petra"));
    }

    // An empty token counts as no token: the cached account alone restores nobody, and the backend
    // is not asked.
    void restoreWithoutTokenSendsNothing() {
        PreferencesStore &store = env->services().preferences();
        store.setString(SessionKeys::userData, cachedUserJson);
        store.setString(SessionKeys::authToken, "");
        QVERIFY(!await(AuthService(env->services().apiClient(), store).restoreSession()));
        QVERIFY(env->backend().requestsTo("/api/pos/me").isEmpty());
    }

private:
    std::unique_ptr<TestEnv> env;
};

} // namespace tst_auth_service

// The Q_OBJECT class is defined in this .cpp, so the generated .moc has to be included after it
// for the slots to be found.
QTEST_MAIN(tst_auth_service::TestAuthService)
#include "tst_auth_service.moc"
