/*
 * Runs the plain HTTP client against a fake backend and checks what it sends, which replies it
 * accepts and which exception each kind of failure becomes. Every test gets a new TestEnv with one
 * route that returns a list of three numbers, then changes the reply, the server address or the
 * time limit to bring about its case.
 */
#include "core/network/app_error.h"
#include "core/network/plain_http_client.h"
#include "core/network/request_failure.h"
#include "test_env.h"

#include <QTcpServer>
#include <QTest>

namespace tst_plain_http_client {

using namespace std::chrono_literals;

class TestPlainHttpClient : public QObject {
    Q_OBJECT
private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        env->backend().route("GET", "/api/test/items", [](const FakeRequest &) {
            return FakeResponse::json(QJsonArray{1, 2, 3});
        });
    }
    void cleanup() { env.reset(); }

    void okReplyIsDecodedAndCarriesAuthHeaders() {
        const Json value = await(env->services().plainHttp().getJson(
            QStringLiteral("/api/test/items"), QStringLiteral("load items")));
        // The three elements are those of the route set up in init, so the reply was decoded and
        // not just accepted.
        QCOMPARE(value.size(), size_t(3));
        const FakeRequest r = env->backend().requests().last();
        QCOMPARE(r.header("authorization"), "Bearer " + env->backend().token().toUtf8());
        QCOMPARE(r.header("content-type"), QByteArray("application/json"));
        QCOMPARE(r.header("accept"), QByteArray("application/json"));
    }

    void onlyStatus200Succeeds_data() {
        QTest::addColumn<int>("status");
        // 201 and 204 are successes in HTTP, yet this client must report them as failures too.
        QTest::newRow("201") << 201;
        QTest::newRow("204") << 204;
        QTest::newRow("500") << 500;
    }
    void onlyStatus200Succeeds() {
        QFETCH(int, status);
        env->backend().setFault(QStringLiteral("/api/test/items"), {status, 0, false, {}});
        try {
            await(env->services().plainHttp().getJson(QStringLiteral("/api/test/items"),
                                                      QStringLiteral("load items")));
            QFAIL("expected ServiceError");
        } catch (const ServiceError &error) {
            // The message is built from the caller's label and the status, for example "Failed to
            // load items: 201".
            QCOMPARE(error.message(), QStringLiteral("Failed to load items: %1").arg(status));
        }
    }

    void followsTheConfiguredAddressPerRequest() {
        // The second backend shares the first one's token, so only the address differs between
        // them.
        FakeBackend second(env->backend().token());
        second.route("GET", "/api/test/items", [](const FakeRequest &) { return FakeResponse::json(QJsonArray{}); });
        QVERIFY(second.start() != 0);
        // The client already exists when the address changes, so the request reaches the second
        // backend only if the address is read anew for each call.
        env->services().apiConfig().customServerUrl = second.baseUrl();
        await(env->services().plainHttp().getJson(QStringLiteral("/api/test/items"), QStringLiteral("x")));
        QCOMPARE(second.requests().size(), 1);
    }

    void transportFailureIsASocketFailure() {
        // Listening on port 0 lets the system pick a free port; once closed, nothing answers there
        // and the connection is refused. The port is read before the close because the server
        // reports 0 afterwards.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        env->services().apiConfig().customServerUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
        QVERIFY_THROWS_EXCEPTION(SocketFailure, await(env->services().plainHttp().getJson(
                                                    QStringLiteral("/api/test/items"), QStringLiteral("x"))));
    }

    void aServiceLimitThrowsTimeout() {
        env->backend().setFault(QStringLiteral("/api/test/items"), {0, 0, true, {}});
        // The 200 ms limit belongs to this one call, so the test does not have to sit out a longer
        // default.
        QVERIFY_THROWS_EXCEPTION(TimeoutError, await(env->services().plainHttp().getJson(
                                                   QStringLiteral("/api/test/items"), QStringLiteral("x"), 200ms)));
    }

private:
    std::unique_ptr<TestEnv> env;
};

} // namespace tst_plain_http_client

QTEST_GUILESS_MAIN(tst_plain_http_client::TestPlainHttpClient)
#include "tst_plain_http_client.moc"
