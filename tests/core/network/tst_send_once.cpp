// A request that books money reaches the backend once, whatever happens to its reply: the
// ordinary access manager sends a request again by itself when the connection closes before the
// reply, the send-once path never does. Every failure whose reply does not prove that nothing
// happened reads as an unknown outcome; a refused connection, a refused certificate and a 4xx
// do not.
#include "core/network/api_client.h"
#include "core/network/request_failure.h"
#include "core/network/request_outcome.h"
#include "core/services/order_service.h"
#include "fake_epos_printer.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace tst_send_once {

using namespace std::chrono_literals;

// What the loopback server does with each whole request it has read.
enum class Act { dropConnection, htmlGateway, cutBody, silence, json, chunkedJson, refusal, redirect };

// A bare HTTP server on 127.0.0.1 that reads each request whole, counts it by path, and then
// acts as told.
class LoopbackServer : public QTcpServer {
public:
    // Read when a whole request has arrived, so a test may change it at any time before that.
    Act act = Act::json;
    QHash<QByteArray, int> arrived; // whole requests per path
    // One entry for each whole request, without its body, in order of arrival.
    QList<QByteArray> heads;

    LoopbackServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                serve(socket);
        });
        // The system picks the port; init checks that listening worked before it hands out the
        // address.
        listen(QHostAddress::LocalHost, 0);
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

private:
    void serve(QTcpSocket *socket) {
        // The buffer is shared with the handler, because a request may need several readyRead
        // signals before it is whole.
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
            *received += socket->readAll();
            const qsizetype headEnd = received->indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            const QByteArray head = received->left(headEnd);
            qsizetype length = 0;
            for (const QByteArray &line : head.split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            // Waits for the body as well as the head, so that a request counts as arrived only
            // when the backend could have acted on it.
            if (received->size() < headEnd + 4 + length)
                return;
            heads.append(head);
            // Counted before the reply is chosen, so a request whose connection is then dropped
            // still shows up.
            ++arrived[head.split(' ').value(1)];
            // The next request on the same connection starts with an empty buffer and is counted
            // on its own.
            received->clear();
            respond(socket);
        });
    }

    void respond(QTcpSocket *socket) {
        const QByteArray html = "<html><body><h1>502 Bad Gateway</h1></body></html>";
        const QByteArray invoice = "{\"id\":\"inv-1\",\"invoiceNumber\":\"1\"}";
        switch (act) {
        case Act::dropConnection:
            // Closes at once without a byte of reply: to the client the booking may or may not
            // have been made.
            socket->abort();
            return;
        case Act::silence:
            // Leaves the connection open without an answer, so the client's own limit or its
            // closing has to end the wait.
            return;
        case Act::htmlGateway:
            socket->write("HTTP/1.1 502 Bad Gateway\r\nContent-Type: text/html\r\nContent-Length: " +
                          QByteArray::number(html.size()) + "\r\n\r\n" + html);
            break;
        case Act::cutBody:
            // Announces the full 34 bytes but sends 10, and the close below then cuts the reply
            // short.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(invoice.size()) + "\r\n\r\n" + invoice.left(10));
            break;
        case Act::json:
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(invoice.size()) + "\r\n\r\n" + invoice);
            break;
        case Act::chunkedJson:
            // The invoice of 34 bytes is split into chunks of 10 and 24, written in hexadecimal as
            // "a" and "18". The interim 100 and the ";x=1" extension must both be skipped for the
            // JSON to come out whole.
            socket->write("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                          "Transfer-Encoding: chunked\r\n\r\n" +
                          QByteArray::number(10, 16) + "\r\n" + invoice.left(10) + "\r\n" +
                          QByteArray::number(invoice.size() - 10, 16) + ";x=1\r\n" + invoice.mid(10) +
                          "\r\n0\r\n\r\n");
            break;
        case Act::refusal: {
            // The status says that the backend refused, and the error field is the text the client
            // is to pass on.
            const QByteArray refusal = "{\"error\":\"Zahlungsart unbekannt\"}";
            socket->write("HTTP/1.1 400 Bad Request\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(refusal.size()) + "\r\n\r\n" + refusal);
            break;
        }
        case Act::redirect:
            socket->write("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/elsewhere\r\nContent-Length: 0\r\n\r\n");
            break;
        }
        // Reached by every case that wrote a reply; the pending bytes are sent before the
        // connection closes.
        socket->disconnectFromHost();
    }
};

// One booking POST of the path under test; it throws what its caller would catch.
enum class Path { apiClient, checkout };

QCoro::Task<Json> book(TestEnv &env, Path path) {
    if (path == Path::apiClient) {
        ApiRequestOptions once;
        // The generic client must be told to send once, while the checkout below gets no such
        // option from its caller.
        once.sendOnce = true;
        // GCC 12 cannot take a braced list inside a coroutine's co_await expression.
        Json body = Json::object();
        body["code"] = "V1";
        const HttpReply reply =
            co_await env.services().apiClient().post(QStringLiteral("/api/pos/voucher/redeem"), body, once);
        co_return reply.data;
    }
    CheckoutRequest request;
    request.seat = QStringLiteral("t1");
    request.paymentMethodId = QStringLiteral("cash");
    co_return co_await env.services().orderService().checkout(request);
}

// Must match the paths that book's two branches end up posting to, since the arrival counts are
// looked up by them.
QByteArray bookingPath(Path path) { return path == Path::apiClient ? "/api/pos/voucher/redeem" : "/api/cart/checkout"; }

class TestSendOnce : public QObject {
    Q_OBJECT
private slots:
    void init() {
        env = std::make_unique<TestEnv>();
        server = std::make_unique<LoopbackServer>();
        QVERIFY(server->isListening());
        env->services().apiConfig().customServerUrl = server->baseUrl();
        // Room for a loaded machine; silence shortens them.
        env->services().apiClient().setTimeouts(10s, 10s);
        // The checkout has a limit of its own, separate from the two set on the API client.
        env->services().orderService().setCheckoutLimit(10s);
    }
    void cleanup() {
        // The server goes before the environment, so no handler of its own runs while the services
        // are torn down.
        server.reset();
        env.reset();
    }

    // Why the send-once path exists: the access manager repeats a POST whose connection closed
    // before the reply, so a backend that acted on it acts again.
    void theOrdinaryPathRepeatsAPostWhoseConnectionDropped() {
        server->act = Act::dropConnection;
        // The request still fails in the end, because the repeated attempt is dropped like the
        // first.
        QVERIFY_THROWS_EXCEPTION(RequestFailure,
                                 await(env->services().apiClient().post(QStringLiteral("/api/test/book"), Json{{"a", 1}})));
        // This watches the premise of the whole file: if the count falls to 1, the access manager
        // has changed its behaviour.
        QVERIFY2(server->arrived.value("/api/test/book") > 1,
                 "the access manager no longer repeats the request: the send-once path may be unnecessary");
    }

    void aBookingArrivesOnceWhateverBecomesOfItsReply_data() {
        QTest::addColumn<Path>("path");
        QTest::addColumn<Act>("act");
        // addRow formats its title in the manner of printf; std::pair deduces const char* from the
        // literals, which is what %s needs.
        for (const auto &[path, name] : {std::pair{Path::apiClient, "api client"}, std::pair{Path::checkout, "checkout"}}) {
            QTest::addRow("%s: acts, then drops the connection", name) << path << Act::dropConnection;
            QTest::addRow("%s: 502 with an HTML page", name) << path << Act::htmlGateway;
            QTest::addRow("%s: cut body", name) << path << Act::cutBody;
            QTest::addRow("%s: silence until the time-out", name) << path << Act::silence;
        }
    }
    void aBookingArrivesOnceWhateverBecomesOfItsReply() {
        QFETCH(Path, path);
        QFETCH(Act, act);
        server->act = act;
        if (act == Act::silence) {
            // Only the second limit shrinks. The first stays at 10 s, so a slow start does not end
            // the request before it has arrived.
            env->services().apiClient().setTimeouts(10s, 400ms);
            env->services().orderService().setCheckoutLimit(400ms);
        }
        // An exception_ptr holds any type, so both paths can be judged by the same helpers
        // whatever they throw.
        std::exception_ptr error;
        try {
            await(book(*env, path));
        } catch (...) {
            error = std::current_exception();
        }
        QVERIFY2(error, "the booking should have failed");
        // Exactly 1: a 0 would mean that the failure came before sending, a 2 that the booking was
        // made twice.
        QCOMPARE(server->arrived.value(bookingPath(path)), 1);
        // The request arrived but no usable answer came back, so the caller must not treat the
        // booking as undone.
        QVERIFY(outcomeUnknown(error));
        // A gateway's page is never the backend's word.
        QCOMPARE(backendMessage(error), QString());
    }

    // The run ends (the services close) while the backend holds a booking: the request ends at
    // once as cancelled, an unknown outcome, while its caller still exists, not at its limit.
    void aClosedClientEndsItsBookingAtOnce_data() {
        QTest::addColumn<Path>("path");
        QTest::newRow("api client") << Path::apiClient;
        QTest::newRow("checkout") << Path::checkout;
    }
    void aClosedClientEndsItsBookingAtOnce() {
        QFETCH(Path, path);
        server->act = Act::silence;
        std::exception_ptr error;
        bool ended = false;
        // The coroutine takes its data as parameters, not captures, since captures live in the
        // lambda object and not in the coroutine. The references point to locals of the test,
        // which must outlive the run.
        auto run = [](TestEnv &env, Path path, std::exception_ptr &error, bool &ended) -> QCoro::Task<> {
            try {
                co_await book(env, path);
            } catch (...) {
                error = std::current_exception();
            }
            // Set on success as well, so the wait below ends either way and the check of error
            // tells the two apart.
            ended = true;
        };
        // A QCoro task starts running at once, so the booking is under way while the test goes on;
        // the task is kept so that it can finish later.
        QCoro::Task<> booking = run(*env, path, error, ended);
        // The backend must hold the booking before the services close. Closing earlier could end a
        // request that was never sent, which is a different case.
        QTRY_COMPARE(server->arrived.value(bookingPath(path)), 1);
        QElapsedTimer waited;
        waited.start();
        env->services().close();
        // The limits from init are 10 s, so an end within 2 s can only come from the close.
        QTRY_VERIFY_WITH_TIMEOUT(ended, 2000);
        QVERIFY2(waited.elapsed() < 2000, qPrintable(QString::number(waited.elapsed())));
        QVERIFY(error);
        QVERIFY(outcomeUnknown(error));
        // Still 1 after the close: cancelling must not lead to a second attempt.
        QCOMPARE(server->arrived.value(bookingPath(path)), 1);
    }

    void certainFailuresAreNotUnknown_data() {
        QTest::addColumn<Path>("path");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<Act>("act");
        QTest::addColumn<QString>("backendText");
        for (const auto &[path, name] : {std::pair{Path::apiClient, "api client"}, std::pair{Path::checkout, "checkout"}}) {
            QTest::addRow("%s: connection refused", name) << path << true << Act::json << QString();
            // The checkout keeps its refusal text whole ("Failed to process checkout: 400 - ...").
            QTest::addRow("%s: 4xx with the backend's message", name)
                << path << false << Act::refusal
                << (path == Path::apiClient ? QStringLiteral("Zahlungsart unbekannt") : QString());
            // A redirect is an answer, so the outcome is known although the booking failed, and it
            // carries no text from the backend.
            QTest::addRow("%s: redirect, not followed", name) << path << false << Act::redirect << QString();
        }
    }
    void certainFailuresAreNotUnknown() {
        QFETCH(Path, path);
        QFETCH(bool, refused);
        QFETCH(Act, act);
        QFETCH(QString, backendText);
        server->act = act;
        // Closing the listener makes the system refuse new connections. The address was configured
        // in init, so the client still tries the old port, and act plays no part in these rows.
        if (refused)
            server->close();
        std::exception_ptr error;
        try {
            await(book(*env, path));
        } catch (...) {
            error = std::current_exception();
        }
        QVERIFY(error);
        // A caller may take these failures as final: either nothing was sent or the backend
        // answered with a refusal.
        QVERIFY(!outcomeUnknown(error));
        QCOMPARE(backendMessage(error), backendText);
        // A refused connection brings no request, while the other rows bring exactly one and no
        // repeat.
        QCOMPARE(server->arrived.value(bookingPath(path)), refused ? 0 : 1);
    }

    void repliesInEveryFramingArriveWhole_data() {
        QTest::addColumn<Path>("path");
        // Both acts carry the same invoice, so only the framing around it differs between the
        // rows.
        QTest::addColumn<Act>("act");
        QTest::newRow("api client, length") << Path::apiClient << Act::json;
        QTest::newRow("api client, interim answer and chunks") << Path::apiClient << Act::chunkedJson;
        QTest::newRow("checkout, length") << Path::checkout << Act::json;
        QTest::newRow("checkout, interim answer and chunks") << Path::checkout << Act::chunkedJson;
    }
    void repliesInEveryFramingArriveWhole() {
        QFETCH(Path, path);
        QFETCH(Act, act);
        server->act = act;
        const Json reply = await(book(*env, path));
        // A missing id becomes an empty string and fails the comparison, so this also catches a
        // body that was read only in part.
        QCOMPARE(QString::fromStdString(reply.value("id", std::string())), QStringLiteral("inv-1"));
        // The request as the backend sees it: one connection, closed after it, the usual headers.
        QCOMPARE(server->heads.size(), 1);
        const QByteArray head = server->heads.first();
        // The leading line break in the patterns below ties each name to the start of a header
        // line. Nothing is checked behind the value, because head stops before the blank line and
        // its last header has no line break.
        QVERIFY(head.startsWith("POST " + bookingPath(path) + " HTTP/1.1\r\n"));
        QVERIFY(head.contains("\r\nConnection: close"));
        QVERIFY(head.contains("\r\nHost: 127.0.0.1:" + QByteArray::number(server->serverPort())));
        // The token comes from the environment's fake backend, which is not the server addressed
        // here; only the address was changed.
        QVERIFY(head.contains("\r\nAuthorization: Bearer " + env->backend().token().toUtf8()));
        QVERIFY(head.contains("\r\nContent-Type: application/json"));
    }

    void aHeaderThatWouldBreakTheRequestSendsNothing() {
        ApiRequestOptions once;
        once.sendOnce = true;
        // Written out as it stands, the value would end X-Note after "a" and start a second header
        // line.
        once.headers = {{"X-Note", "a\r\nX-Injected: 1"}};
        QVERIFY_THROWS_EXCEPTION(RequestFailure, await(env->services().apiClient().post(
                                                     QStringLiteral("/api/test/book"), Json::object(), once)));
        // The exception alone would not show whether the request had gone out first, so the
        // server's record is checked too.
        QVERIFY(server->heads.isEmpty());
    }

    // TLS as the access manager has it: the system's trust and the host name decide; a
    // certificate nobody vouches for stops the request before anything is sent.
    void tlsIsCheckedAsEverywhere() {
        FakeEposPrinter tls;
        // A port of 0 means that the TLS server could not be set up, so the test is skipped with
        // the reason instead of failing.
        if (tls.start() == 0)
            QSKIP(qPrintable(tls.setupError()));
        tls.setReply(200, "{\"id\":\"inv-1\"}");
        env->services().apiConfig().customServerUrl = QStringLiteral("https://127.0.0.1:%1").arg(tls.serverPort());
        try {
            await(book(*env, Path::apiClient));
            QFAIL("an unknown certificate was accepted");
        } catch (const RequestFailure &failure) {
            // The failure must name the certificate and count as certain, since the handshake
            // ended before the booking could be sent.
            QCOMPARE(failure.kind(), RequestFailureKind::BadCertificate);
            QVERIFY(!outcomeUnknown(std::current_exception()));
        }
        // No request was read, although the client did reach the server and began the handshake.
        QCOMPARE(tls.requests().size(), 0);

        // The default configuration applies to the whole process, so the former one is kept here
        // and put back by the guard, even when a failed check leaves the test early.
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = before;
        trusting.addCaCertificate(tls.certificate());
        QSslConfiguration::setDefaultConfiguration(trusting);
        const auto restore = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(before); });
        // The same booking to the same address now succeeds; only the trust in the certificate has
        // changed, so that alone stopped the first attempt.
        await(book(*env, Path::apiClient));
        // The count covers the whole test, so 1 also confirms that the rejected attempt left
        // nothing behind.
        QCOMPARE(tls.requests().size(), 1);
        QCOMPARE(tls.requests().first().method, QByteArray("POST"));
    }

private:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<LoopbackServer> server;
};

} // namespace tst_send_once

QTEST_GUILESS_MAIN(tst_send_once::TestSendOnce)
#include "tst_send_once.moc"
