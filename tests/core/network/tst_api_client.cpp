/*
 * Exercises the API client over real local connections and checks what goes out and how each
 * outcome comes back. A TestEnv supplies both the application services, which hold the client and
 * its configuration, and a fake backend that answers by route and records the requests. A test
 * sets a route, a fault or another server address, awaits the call, then inspects the recorded
 * request, the HttpReply or the kind of the RequestFailure thrown. The last test uses a bare TCP
 * server instead, because it needs a reply that stops halfway, and closes the services while the
 * request is still running.
 */
#include "core/network/api_client.h"
#include "core/network/request_failure.h"
#include "test_env.h"

#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace tst_api_client {

using namespace std::chrono_literals;

class TestApiClient : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row. The new environment keeps recorded requests,
    // faults, time-outs and a changed server address from leaking into the next one, and request
    // counts start from zero.
    void init() {
        env = std::make_unique<TestEnv>();
        env->backend().route("GET", "/api/test/echo", [](const FakeRequest &) {
            return FakeResponse::json(QJsonObject{{"ok", true}});
        });
        // Returns the parsed body, so a test can check the sent and the decoded form in one round
        // trip.
        env->backend().route("POST", "/api/test/echo", [](const FakeRequest &r) {
            return FakeResponse::json(r.jsonObject());
        });
        env->backend().route("DELETE", "/api/test/echo", [](const FakeRequest &) {
            return FakeResponse::empty(204);
        });
    }
    // Qt Test calls this after a failed test too, so the environment does not outlive its test.
    void cleanup() { env.reset(); }

    void everyVerbCarriesJsonHeadersAndToken() {
        ApiClient &client = env->services().apiClient();
        ApiClient::Options callerAuth;
        // The client's own token must win over an authorization header passed by the caller; the
        // loop below expects the backend's token on every request.
        callerAuth.headers = {{"Authorization", "Bearer caller-value"}};
        await(client.get(QStringLiteral("/api/test/echo"), {}, callerAuth));
        await(client.post(QStringLiteral("/api/test/echo"), Json{{"a", 1}}));
        // The query is part of the path here, not passed as parameters, and must still reach the
        // server as a query.
        await(client.deleteResource(QStringLiteral("/api/test/echo?x=1")));
        const auto requests = env->backend().requests();
        QCOMPARE(requests.size(), 3);
        for (const FakeRequest &r : requests) {
            QCOMPARE(r.header("content-type"), QByteArray("application/json"));
            QCOMPARE(r.header("accept"), QByteArray("application/json"));
            // Covers the GET that was given another value: had the caller's header been kept, this
            // comparison would fail on the first request.
            QCOMPARE(r.header("authorization"), "Bearer " + env->backend().token().toUtf8());
        }
        QCOMPARE(requests.at(2).rawQuery, QStringLiteral("x=1"));
    }

    void bodyKeepsKeyOrderAndReplyIsDecoded() {
        Json body;
        // "b" is set before "a" on purpose: a body with sorted keys would come out as a, b and
        // fail the byte comparison below.
        body["b"] = 2;
        body["a"] = "x";
        const HttpReply reply =
            await(env->services().apiClient().post(QStringLiteral("/api/test/echo"), body));
        QCOMPARE(reply.statusCode, 200);
        QCOMPARE(reply.data["a"].get<std::string>(), std::string("x"));
        // Looks at the raw bytes, since a parsed object would no longer show the order of the
        // keys.
        QCOMPARE(env->backend().requests().last().body, QByteArray("{\"b\":2,\"a\":\"x\"}"));
    }

    void queryParametersAreEncoded() {
        await(env->services().apiClient().get(QStringLiteral("/api/test/echo"),
                                              {{"seatId", "/seat/t 1&x"}}));
        // The slash becomes %2F, the space %20 and the ampersand %26. Left as it is, the ampersand
        // would end the value and start a second parameter named x.
        QCOMPARE(env->backend().requests().last().rawQuery, QStringLiteral("seatId=%2Fseat%2Ft%201%26x"));
        QCOMPARE(env->backend().requests().last().query.queryItemValue("seatId", QUrl::FullyDecoded),
                 QStringLiteral("/seat/t 1&x"));
    }

    void followsAChangeOfServer() {
        ApiClient &client = env->services().apiClient();
        await(client.get(QStringLiteral("/api/test/echo")));
        // Takes the same token as the first backend, so the client's requests are accepted there
        // as well.
        FakeBackend second(env->backend().token());
        second.route("GET", "/api/test/echo", [](const FakeRequest &) { return FakeResponse::json(QJsonObject{}); });
        QVERIFY(second.start() != 0);
        // The address changes under a client that has already made a request. It must be picked up
        // by the next request, without creating a new client.
        env->services().apiConfig().customServerUrl = second.baseUrl();
        await(client.get(QStringLiteral("/api/test/echo")));
        QCOMPARE(second.requests().size(), 1);
        // Still one request: the second call did not go to the old server.
        QCOMPARE(env->backend().requests().size(), 1);
        QCOMPARE(client.adoptedBaseUrl(), second.baseUrl());
    }

    void statusOutcomes_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("resolves");
        QTest::newRow("200") << 200 << true;
        QTest::newRow("201") << 201 << true;
        QTest::newRow("204") << 204 << true;
        // The last code of the 2xx range, so success is the whole range and not a list of known
        // codes.
        QTest::newRow("299") << 299 << true;
        QTest::newRow("404") << 404 << false;
        QTest::newRow("401") << 401 << false;
        QTest::newRow("500") << 500 << false;
    }
    void statusOutcomes() {
        QFETCH(int, status);
        QFETCH(bool, resolves);
        // The fault supplies the status for a path that init() gives no route.
        env->backend().setFault(QStringLiteral("/api/test/status"), {status, 0, false, {}});
        try {
            const HttpReply reply = await(env->services().apiClient().get(QStringLiteral("/api/test/status")));
            QVERIFY(resolves);
            QCOMPARE(reply.statusCode, status);
        } catch (const RequestFailure &failure) {
            QVERIFY(!resolves);
            QCOMPARE(failure.kind(), RequestFailureKind::BadResponse);
            // The status travels with the failure, so callers can tell a 401 from a 404 though
            // both are of kind BadResponse.
            QCOMPARE(failure.statusCode(), std::optional<int>(status));
        }
    }

    void missingTokenIsRefusedByTheBackend() {
        FakeBackend other; // another installation's token
        QVERIFY(other.start() != 0);
        // The client keeps sending its own environment's token, which this backend does not know.
        env->services().apiConfig().customServerUrl = other.baseUrl();
        try {
            await(env->services().apiClient().get(QStringLiteral("/api/test/echo")));
            // By default QFAIL records the failure and returns, so the catch block below does not
            // swallow it.
            QFAIL("expected 401");
        } catch (const RequestFailure &failure) {
            QCOMPARE(failure.statusCode(), std::optional<int>(401));
        }
    }

    void silentServerGivesReceiveTimeout() {
        // Short limits, so that the time-out comes soon and the test does not wait for the
        // client's usual ones.
        env->services().apiClient().setTimeouts(2000ms, 300ms);
        env->backend().setFault(QStringLiteral("/api/test/silent"), {0, 0, true, {}});
        try {
            await(env->services().apiClient().get(QStringLiteral("/api/test/silent")));
            QFAIL("expected a time-out");
        } catch (const RequestFailure &failure) {
            QCOMPARE(failure.kind(), RequestFailureKind::ReceiveTimeout);
            // Nothing was received, so there is no reply to hand over with the failure.
            QVERIFY(!failure.reply());
        }
    }

    void slowReplyWithinTheLimitResolves() {
        // Limits far above the delay: a loaded machine's slow turns must not carry the reply past them.
        env->services().apiClient().setTimeouts(10000ms, 5000ms);
        // Status 0 leaves the route's own answer in place, so the reply is the usual 200, only 200
        // ms later.
        env->backend().setFault(QStringLiteral("/api/test/echo"), {0, 200, false, {}});
        QCOMPARE(await(env->services().apiClient().get(QStringLiteral("/api/test/echo"))).statusCode, 200);
    }

    void refusedConnectionIsAConnectionError() {
        // Listening on port 0 makes the system choose a free port. Closing the server again leaves
        // a port where a connection is refused at once, instead of running into a time-out.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        // Must be read before close(): a server that no longer listens reports port 0.
        const quint16 port = probe.serverPort();
        probe.close(); // nothing listens there now
        env->services().apiConfig().customServerUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
        try {
            await(env->services().apiClient().get(QStringLiteral("/api/test/echo")));
            QFAIL("expected a failure");
        } catch (const RequestFailure &failure) {
            QCOMPARE(failure.kind(), RequestFailureKind::ConnectionError);
            // Tells a failure of the socket itself from other reasons for a connection error.
            QVERIFY(failure.underlyingIsSocketFailure());
        }
    }

    // The services end (AppServices::close) while a reply is still coming: before its head, or
    // after its head with the body half read; a send-once request on its own connection too. Either
    // way the request is cancelled while its caller still exists; what came of the body is never
    // read as the reply.
    void closedWhileTheReplyComes_data() {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("sendOnce");
        // The head promises 100 bytes but only the 5 bytes {"a": follow, so the reply stays
        // unfinished for as long as the connection is open.
        const QByteArray part("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"a\":");
        QTest::newRow("nothing yet") << QByteArray() << false;
        QTest::newRow("head and part of the body") << part << false;
        QTest::newRow("send once, nothing yet") << QByteArray() << true;
        QTest::newRow("send once, head and part of the body") << part << true;
    }
    void closedWhileTheReplyComes() {
        QFETCH(QByteArray, sent);
        QFETCH(bool, sendOnce);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        bool requestRead = false;
        // Each connection gets its own socket, which is also the context of the inner connection,
        // so the handler goes away with it. The flag tells the test that the request has arrived,
        // so closing does not come too early.
        connect(&server, &QTcpServer::newConnection, this, [&server, &requestRead, sent] {
            QTcpSocket *socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, &requestRead, sent] {
                socket->readAll();
                requestRead = true;
                if (!sent.isEmpty())
                    socket->write(sent);
            });
        });
        env->services().apiConfig().customServerUrl = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
        ApiClient &client = env->services().apiClient();
        std::optional<RequestFailureKind> failed;
        bool answered = false;
        // The lambda captures nothing and takes all it needs as parameters: a coroutine keeps its
        // parameters in its frame, but captures stay in the lambda object. The references still
        // point to locals of the test, which must outlive the coroutine.
        auto request = [](ApiClient &client, bool sendOnce, std::optional<RequestFailureKind> &failed,
                          bool &answered) -> QCoro::Task<> {
            try {
                if (sendOnce) {
                    ApiRequestOptions once;
                    once.sendOnce = true;
                    QCoro::Task<HttpReply> posting = client.post(QStringLiteral("/api/test/echo"), Json::object(), once);
                    co_await std::move(posting);
                } else {
                    QCoro::Task<HttpReply> getting = client.get(QStringLiteral("/api/test/echo"));
                    co_await std::move(getting);
                }
                answered = true;
            } catch (const RequestFailure &failure) {
                failed = failure.kind();
            }
        };
        // A QCoro task starts at once and runs to its first suspension, so the request is on its
        // way before the event loop turns below.
        QCoro::Task<> running = request(client, sendOnce, failed, answered);
        QTRY_VERIFY(requestRead);
        // An ordinary request has its QNetworkReply below the client, where the test can watch it.
        // A send-once request uses its own connection and offers no such object, hence the fixed
        // wait in the other branch.
        if (!sendOnce) {
            QCOMPARE(client.findChildren<QNetworkReply *>().size(), 1);
            QNetworkReply *reply = client.findChildren<QNetworkReply *>().first();
            if (!sent.isEmpty())
                QTRY_VERIFY(reply->bytesAvailable() > 0);
        } else if (!sent.isEmpty()) {
            QTest::qWait(50); // the part of the reply has come
        }
        // Has to be set before close(), because only later warnings count. Reading from a reply
        // that is already closed makes Qt print this text, which would otherwise pass unnoticed.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("device not open")));
        env->services().close();
        // Waits for either outcome, so a request that wrongly succeeds fails at the next check
        // instead of running into the time limit here.
        QTRY_VERIFY(failed || answered);
        QVERIFY(!answered);
        // Dereferencing is valid at this point: one of the two was set, and it was not the answer.
        QCOMPARE(*failed, RequestFailureKind::Cancelled);
    }

private:
    // Set by init() and released by cleanup(). References taken from it, such as the client, are
    // valid only within one test.
    std::unique_ptr<TestEnv> env;
};

} // namespace tst_api_client

// Supplies the QCoreApplication, and with it the event loop support that sockets and coroutines
// need, without a GUI.
QTEST_GUILESS_MAIN(tst_api_client::TestApiClient)
#include "tst_api_client.moc"
