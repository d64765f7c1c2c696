/*
 * Exercises seat presence registration and release against a fake backend owned by a TestEnv.
 * Calls go out through the service, and the tests then inspect the typed response, the requests
 * the backend recorded, or the backend's stored state. One client id ties these together:
 * registering and leaving both send it, and it separates this device's entry from those of other
 * devices. Bad replies are injected by overriding the route, server failures by setting a fault on
 * the path.
 */
#include "core/network/api_client.h"
#include "core/network/app_error.h"
#include "core/network/request_failure.h"
#include "core/services/seat_presence_service.h"
#include "core/utils/json_reader.h"
#include "test_env.h"

#include <QRegularExpression>
#include <QTest>

namespace tst_seat_presence_service {

namespace {
const QString presencePath = QStringLiteral("/api/pos/seat-presence");
// Lets JSON be written without escaped quotes. Every apostrophe is converted, so a value
// containing one would yield broken JSON.
QByteArray text(const char *singleQuoted) { return QByteArray(singleQuoted).replace('\'', '"'); }
} // namespace

class TestSeatPresenceService : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row, so presence entries, routes
    // and faults cannot leak from one case into the next.
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    void oneClientIdForTheWholeRun() {
        const QString id = SeatPresenceService::clientId();
        // The pattern is a random (version 4) UUID in lower case: the third group must start with
        // 4 and the fourth with 8, 9, a or b.
        QVERIFY(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
                    .match(id)
                    .hasMatch());
        await(service().registerPresence("/seat/t1", "s-anna", "Anna Berger"));
        // A second service object on the same API client must send the same id, so the id belongs
        // to the process and not to the service instance.
        await(SeatPresenceService(env->services().apiClient()).registerPresence("/seat/t2", "s-anna", "Anna Berger"));
        const auto requests = env->backend().requestsTo(presencePath);
        QCOMPARE(requests.size(), 2);
        for (const FakeRequest &r : requests)
            QCOMPARE(r.jsonObject().value("clientId").toString(), id);
        // The body is compared as bytes, so the key order seatId, clientId, staffId, staffName is
        // part of what is checked.
        QCOMPARE(requests.at(0).body, text("{'seatId':'/seat/t1','clientId':'") + id.toUtf8() +
                                          text("','staffId':'s-anna','staffName':'Anna Berger'}"));
    }

    void anotherDeviceAtTheSeatAsksForPolling() {
        const auto alone = await(service().registerPresence("/seat/t1", "s-anna", "Anna Berger"));
        QCOMPARE(alone.seatId, QStringLiteral("/seat/t1"));
        QVERIFY(alone.otherClients().isEmpty());
        QVERIFY(!alone.shouldPoll);

        Json other = Json::object();
        other["seatId"] = "/seat/t1";
        other["clientId"] = "0b7d2c1e-5f0a-4c61-9d55-3a1f6e8b2c90";
        other["staffId"] = "s-jonas";
        other["staffName"] = "Jonas Keller";
        // Posted directly through the API client because the service would insert this process's
        // own client id, and the entry would then not count as another device.
        await(env->services().apiClient().post(presencePath, other));

        // Registering again refreshes the existing entry instead of adding one: two clients are
        // expected here, not three.
        const auto together = await(service().registerPresence("/seat/t1", "s-anna", "Anna Berger"));
        QVERIFY(together.shouldPoll);
        QCOMPARE(together.clients.size(), 2);
        QCOMPARE(together.otherClients().size(), 1);
        QCOMPARE(together.otherClients().at(0).staffName, QStringLiteral("Jonas Keller"));

        await(service().leavePresence("/seat/t1"));
        const QJsonObject present = env->backend().state().value("seatPresence").toObject();
        QCOMPARE(present.value("/seat/t1").toArray().size(), 1); // only the other device is left
    }

    void repliesThatDoNotRead_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        // Doubles as the expected outcome: zero or more is the number of other clients, -1 means
        // the reply cannot be read as JSON of the right shape, and -204 means the service rejects
        // the status.
        QTest::addColumn<int>("others");
        QTest::newRow("only me") << 200
                                 << text("{'seatId':'/seat/t1','clientCount':1,'shouldPoll':false,'clients':["
                                         "{'clientId':'a','staffId':'s','staffName':'Anna','isMe':true}]}")
                                 << 0;
        // A missing isMe reads as false, unlike a missing clientCount or staffId, which makes the
        // whole reply unreadable.
        QTest::newRow("entry without isMe is another client")
            << 200
            << text("{'seatId':'/seat/t1','clientCount':2,'shouldPoll':true,'clients':["
                    "{'clientId':'a','staffId':'s','staffName':'Anna','isMe':true},"
                    "{'clientId':'b','staffId':'t','staffName':'Jonas'}]}")
            << 1;
        QTest::newRow("no clientCount") << 200
                                        << text("{'seatId':'/seat/t1','shouldPoll':false,'clients':[]}") << -1;
        QTest::newRow("client without staffId")
            << 200
            << text("{'seatId':'/seat/t1','clientCount':1,'shouldPoll':false,'clients':[{'clientId':'a','staffName':'A'}]}")
            << -1;
        QTest::newRow("204") << 204 << QByteArray() << -204;
    }
    void repliesThatDoNotRead() {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(int, others);
        env->backend().route("POST", presencePath, [=](const FakeRequest &) {
            return reply.isEmpty() ? FakeResponse::empty(status) : FakeResponse::bytes(reply, "application/json", status);
        });
        try {
            const auto response = await(service().registerPresence("/seat/t1", "s", "Anna"));
            // Rows that expect an exception also fail here if none is thrown, because a list size
            // cannot equal a negative number.
            QCOMPARE(response.otherClients().size(), others);
        } catch (const ServiceError &error) {
            // The sentinel is checked in each handler, so an exception of the wrong kind fails the
            // row instead of passing as any error.
            QCOMPARE(others, -204);
            QCOMPARE(error.message(), QStringLiteral("Failed to register presence: 204"));
        } catch (const JsonReadError &) {
            QCOMPARE(others, -1);
        }
    }

    void leavingEncodesTheSeatIdAsOneValue() {
        // The id contains & and =, which would split into an extra query parameter if sent
        // unescaped.
        await(service().leavePresence(QStringLiteral("/seat/bar&x=1")));
        const FakeRequest request = env->backend().requestsTo(presencePath).constLast();
        QCOMPARE(request.method, QByteArray("DELETE"));
        // The raw query shows the escaping itself: / becomes %2F, & becomes %26 and = becomes %3D.
        // The decoded check after it proves the server gets the original id back.
        QCOMPARE(request.rawQuery, "seatId=%2Fseat%2Fbar%26x%3D1&clientId=" + SeatPresenceService::clientId());
        QCOMPARE(request.query.queryItemValue("seatId", QUrl::FullyDecoded), QStringLiteral("/seat/bar&x=1"));
    }

    void failuresReachTheCaller() {
        // The fault stays set for the path, so it hits both the POST and the DELETE. A 500
        // surfaces as RequestFailure, not as the ServiceError used for an unexpected 204.
        env->backend().setFault(presencePath, {500, 0, false, {}});
        QVERIFY_THROWS_EXCEPTION(RequestFailure, await(service().registerPresence("/seat/t1", "s", "A")));
        QVERIFY_THROWS_EXCEPTION(RequestFailure, await(service().leavePresence("/seat/t1")));
    }

private:
    SeatPresenceService &service() { return env->services().seatPresenceService(); }
    // Owns the service returned by service(), so a reference to it must not be kept beyond
    // cleanup().
    std::unique_ptr<TestEnv> env;
};

} // namespace tst_seat_presence_service

QTEST_GUILESS_MAIN(tst_seat_presence_service::TestSeatPresenceService)
#include "tst_seat_presence_service.moc"
