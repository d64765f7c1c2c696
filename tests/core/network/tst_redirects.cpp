// A backend reply that redirects elsewhere is a failure with its status: no client follows it, so
// neither the bearer token nor a request body (the login's password) ever reaches another host,
// and another host's answer is never taken for the backend's.
#include "core/auth/auth_exception.h"
#include "core/auth/auth_service.h"
#include "core/auth/session_keys.h"
#include "core/config/server_config_service.h"
#include "core/network/api_client.h"
#include "core/network/app_error.h"
#include "core/network/network_transfer.h"
#include "core/network/plain_http_client.h"
#include "core/network/request_failure.h"
#include "core/services/network_printing.h"
#include "core/utils/preferences_store.h"
#include "core/services/hero_image_store.h"
#include "test_env.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <functional>

namespace tst_redirects {

namespace {
// Lets JSON be written with single quotes and turns each of them into a double quote, so the text
// itself must not contain an apostrophe.
QByteArray q(const char *text) { return QByteArray(text).replace('\'', '"'); }

// The length of 0 ends the reply at the blank line, so a client that does not follow the redirect
// has nothing left to wait for.
QByteArray redirectTo(int status, const QString &location) {
    return "HTTP/1.1 " + QByteArray::number(status) + " Redirect\r\nLocation: " + location.toUtf8() +
           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}
QByteArray jsonReply(const QByteArray &body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// A bare HTTP server on a loopback address: it records every connection and request and answers
// each request with what `answer` gives for its path.
class RawHttpServer : public QTcpServer {
public:
    // Must be set before the first request arrives, since calling an empty std::function throws.
    std::function<QByteArray(const QByteArray &path)> answer;
    int connections = 0;
    QList<QByteArray> requests; // head and body as received

    // Port 0 takes any free port, which baseUrl reports afterwards. A failed listen is not
    // reported here, so the caller checks isListening.
    explicit RawHttpServer(const QHostAddress &address) {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the loop takes them until
            // none is left.
            while (QTcpSocket *socket = nextPendingConnection())
                serve(socket);
        });
        listen(address, 0);
    }
    QString baseUrl() const {
        return QStringLiteral("http://%1:%2").arg(serverAddress().toString()).arg(serverPort());
    }

private:
    void serve(QTcpSocket *socket) {
        // Counted as soon as the connection is accepted, so even a client that connects and sends
        // nothing shows up.
        ++connections;
        // A request may arrive in several pieces; the handler below shares this buffer and keeps
        // it alive as long as the socket's connection to it exists.
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
            *received += socket->readAll();
            const qsizetype headEnd = received->indexOf("\r\n\r\n");
            // The head is not whole yet; the next readyRead looks again with more bytes.
            if (headEnd < 0)
                return;
            const QByteArray head = received->left(headEnd);
            qsizetype length = 0;
            // Splitting at the line feed leaves a carriage return at the end of each line, which
            // trimmed removes. The 15 is the length of "content-length:". A request without that
            // header, such as a GET, keeps length 0 and is complete at the blank line.
            for (const QByteArray &line : head.split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            // The 4 is the blank line's "\r\n\r\n": with a head of 100 bytes and a length of 20,
            // the request is whole at 124 bytes.
            if (received->size() < headEnd + 4 + length)
                return;
            requests.append(*received);
            // The second word of the request line is the path: "GET /api/x HTTP/1.1" gives
            // "/api/x".
            socket->write(answer(head.split(' ').value(1)));
            // This closes only after the pending reply bytes are written, so the answer is not cut
            // off.
            socket->disconnectFromHost();
        });
    }
};

// An account in the shape of a login reply, so a client that followed the redirect would get
// something it could take for a user.
const QByteArray strangerUser =
    q("{'user':{'id':'u-fremd','email':'f@x.de','firstName':'Fremd','lastName':'Konto','role':'admin'}}");
} // namespace

class TestRedirects : public QObject {
    Q_OBJECT
private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        // Another host as far as the client can tell, that would answer anything with an
        // account of its own.
        elsewhere = std::make_unique<RawHttpServer>(QHostAddress(QStringLiteral("127.0.0.2")));
        QVERIFY(elsewhere->isListening());
        elsewhere->answer = [](const QByteArray &) { return jsonReply(strangerUser); };
        backend = std::make_unique<RawHttpServer>(QHostAddress(QHostAddress::LocalHost));
        QVERIFY(backend->isListening());
        env->services().apiConfig().customServerUrl = backend->baseUrl();
    }
    void cleanup() {
        // The backend goes first because its answer reads elsewhere's address.
        backend.reset();
        elsewhere.reset();
        env.reset();
    }

    // The backend answers every request with `status`, pointing at the same path on the other host.
    void redirectEverything(int status) {
        // The other host's address is looked up for each request, so elsewhere must be alive
        // whenever the backend answers. Qt Test runs only slots without parameters, so this helper
        // is not taken for a test.
        backend->answer = [this, status](const QByteArray &path) {
            return redirectTo(status, elsewhere->baseUrl() + QString::fromUtf8(path));
        };
    }

    void noClientFollows_data() {
        QTest::addColumn<QString>("client");
        QTest::addColumn<int>("status");
        QTest::newRow("api GET 302") << "api GET" << 302;
        QTest::newRow("api GET 301") << "api GET" << 301;
        // A 307 or 308 asks the client to repeat the same method and body at the new address,
        // which makes these the rows where a body could leak.
        QTest::newRow("api POST 307") << "api POST" << 307;
        QTest::newRow("api POST 308") << "api POST" << 308;
        QTest::newRow("api DELETE 303") << "api DELETE" << 303;
        QTest::newRow("plain GET 302") << "plain GET" << 302;
        QTest::newRow("plain POST 307") << "plain POST" << 307;
        QTest::newRow("server probe 302") << "probe" << 302;
        QTest::newRow("hero image 302") << "hero image" << 302;
        QTest::newRow("receipt logo 302") << "logo" << 302;
    }
    void noClientFollows() {
        QFETCH(QString, client);
        QFETCH(int, status);
        // Set before any client is used, since the backend has no answer until then.
        redirectEverything(status);
        const QString path = QStringLiteral("/api/pos/staff/mitte");
        const QString statusText = QString::number(status);

        if (client.startsWith("api")) {
            ApiClient &api = env->services().apiClient();
            try {
                if (client == "api GET")
                    await(api.get(path));
                else if (client == "api POST")
                    await(api.post(path, Json{{"password", "geheim"}}));
                else
                    await(api.deleteResource(path));
                // QFAIL records the failure and returns from the test, so the catch below does not
                // swallow it.
                QFAIL("a redirect must fail");
            } catch (const RequestFailure &failure) {
                QCOMPARE(failure.kind(), RequestFailureKind::BadResponse);
                // The caller must see the redirect's own status, not the 200 that the other host
                // would have given.
                QCOMPARE(failure.statusCode(), std::optional<int>(status));
                QVERIFY2(failure.message().contains(statusText), qPrintable(failure.message()));
            }
        } else if (client.startsWith("plain")) {
            PlainHttpClient &plain = env->services().plainHttp();
            try {
                if (client == "plain GET")
                    await(plain.getJson(path, QStringLiteral("load staff")));
                else
                    await(plain.postJson(path, Json{{"pin", "2026"}}, QStringLiteral("clock in")));
                QFAIL("a redirect must fail");
            } catch (const ServiceError &error) {
                // Checks only the end of the message, for example ": 302", because the text before
                // it differs between the two calls.
                QVERIFY2(error.message().endsWith(": " + statusText), qPrintable(error.message()));
            }
        } else if (client == "probe") {
            ServerConfigService service(env->services().preferences());
            // The probe takes the address as an argument and reports failure in its result instead
            // of throwing.
            const ServerValidationResult result = await(service.validateServerUrl(backend->baseUrl()));
            QVERIFY(!result.success);
            QCOMPARE(result.message, "Verbindungsfehler: HTTP-Status " + statusText);
        } else if (client == "hero image") {
            const QString address = backend->baseUrl() + QStringLiteral("/api/pos/hero-image/image");
            try {
                await(env->services().heroImages().fetch(address));
                QFAIL("a redirect must fail");
            } catch (const std::runtime_error &error) {
                QVERIFY2(QString::fromUtf8(error.what()).contains(statusText), error.what());
            }
            // A failed fetch must leave nothing behind that would later be shown for this address.
            QVERIFY(env->services().heroImages().sourceFor(address).isEmpty());
        } else if (client == "logo") {
            // This drives the logo's own access manager directly, so a redirect comes back as an
            // ordinary reply with its status, not as an exception.
            const QNetworkRequest request(QUrl(backend->baseUrl() + QStringLiteral("/api/pos/company-logo")));
            const TransferResult result =
                await(transfer(env->services().networkPrinting().logoNetwork(), request, "GET", {}, {}));
            QVERIFY(result.reply);
            QCOMPARE(result.reply->statusCode, status);
        }
        // Shows that the client really sent something; without this, the zero below would also
        // hold for a request that was never made.
        QVERIFY(!backend->requests.isEmpty());
        QCOMPARE(elsewhere->connections, 0);
    }

    // The password goes to the backend only; another host's account is not stored.
    void loginRedirectedSendsThePasswordToNobodyElse() {
        redirectEverything(307);
        PreferencesStore &store = env->services().preferences();
        AuthService service(env->services().apiClient(), store);
        try {
            await(service.login(QStringLiteral("chef"), QStringLiteral("demo1234")));
            QFAIL("login should fail");
        } catch (const AuthException &error) {
            QCOMPARE(error.message(), QStringLiteral("Fehler beim Anmelden: The request returned an "
                                                     "invalid status code of 307."));
        }
        // One request means that the login was not tried again after the redirect.
        QCOMPARE(backend->requests.size(), 1);
        QVERIFY(backend->requests.first().startsWith("POST /api/pos/login "));
        // The password did reach the backend, so the login was a real one and only the second hop
        // is missing.
        QVERIFY(backend->requests.first().endsWith("\"password\":\"demo1234\"}"));
        QCOMPARE(elsewhere->connections, 0);
        // The store starts empty in this test, so any key here would be a token or account saved
        // from a failed login.
        QVERIFY(store.keys().isEmpty());
    }

    // The session restore keeps the account it knows, as for any reply it cannot use.
    void restoreRedirectedKeepsTheCachedUser() {
        PreferencesStore &store = env->services().preferences();
        const QString cached = QString::fromUtf8(
            q("{'id':'u-chef','email':'alt@x.de','firstName':'Alt','lastName':'Cache','role':'admin'}"));
        // Token and account are both in place before the restore, as an earlier login would have
        // left them.
        store.setString(SessionKeys::authToken, QStringLiteral("u-chef"));
        store.setString(SessionKeys::userData, cached);
        redirectEverything(302);

        // The temporary service lives until the end of this full expression, so it outlasts the
        // await that uses it.
        const std::optional<User> user = await(AuthService(env->services().apiClient(), store).restoreSession());

        QVERIFY(user);
        QCOMPARE(user->firstName, QStringLiteral("Alt"));
        // The stored text must be unchanged to the letter; the stranger's account has the first
        // name Fremd and would show in either check.
        QCOMPARE(store.getString(SessionKeys::userData), std::optional<QString>(cached));
        QCOMPARE(elsewhere->connections, 0);
    }

private:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<RawHttpServer> backend;
    std::unique_ptr<RawHttpServer> elsewhere;
};

} // namespace tst_redirects

// Unlike QTEST_GUILESS_MAIN, this macro creates a GUI application when the test is built with the
// GUI module.
QTEST_MAIN(tst_redirects::TestRedirects)
#include "tst_redirects.moc"
