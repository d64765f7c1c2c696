/*
 * Covers clocking staff in and out at two levels against a fake backend. The service sends the
 * requests and throws on failure; the notifier wraps it, holds the open entry's id and start time,
 * signals changes and logs errors instead of passing them on. The id received at clock-in is what
 * clock-out must send, so a failed clock-out has to leave it in place. Durations come from the
 * environment's controllable clock, which lets hours pass without waiting.
 */
#include "core/network/api_client.h"
#include "core/network/app_error.h"
#include "core/services/time_tracking_notifier.h"
#include "core/services/time_tracking_service.h"
#include "core/utils/log.h"
#include "demo_routes.h"
#include "test_env.h"

#include <QSignalSpy>
#include <QTest>

namespace tst_time_tracking {

namespace {
// Turns each apostrophe into a double quote, so the JSON samples stay readable but cannot contain
// an apostrophe as text.
QByteArray text(const char *singleQuoted) { return QByteArray(singleQuoted).replace('\'', '"'); }
const QString clockIn = TimeTrackingService::clockInPath;
const QString clockOut = TimeTrackingService::clockOutPath;
} // namespace

class TestTimeTracking : public QObject {
    Q_OBJECT
private slots:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    void clockInAndOutOfOneShift() {
        LogCapture log;
        TimeTrackingNotifier &clock = notifier();
        QList<bool> loadingSeen;
        // Records the loading flag at the moment of each signal. Checking only the end state would
        // miss the phase in which loading is true.
        connect(&clock, &TimeTrackingNotifier::changed, this, [&] { loadingSeen.append(clock.isLoading()); });
        QCOMPARE(clock.formattedDuration(), QStringLiteral("00:00"));

        const QDateTime start = env->clock().now();
        await(clock.clockIn("/branch/mitte", "s-anna"));
        QVERIFY(clock.isClockedIn());
        QCOMPARE(clock.clockInTime(), std::optional<QDateTime>(start));
        // Checked before the clock-out, which adds to the same list because the connection is
        // still active.
        QCOMPARE(loadingSeen, (QList<bool>{true, false}));
        const FakeRequest in = env->backend().requestsTo(clockIn).constFirst();
        QCOMPARE(in.body, text("{'staffId':'s-anna','branchId':'/branch/mitte'}"));
        QCOMPARE(in.header("authorization"), "Bearer " + env->backend().token().toUtf8());
        QCOMPARE(in.header("content-type"), QByteArray("application/json"));
        // Copied now because a successful clock-out clears the notifier's optional, while the
        // later body and log checks still need the id.
        const QString id = *clock.timeEntryId();
        QVERIFY(log.contains("[TimeTrackingService] 🕐 Clocking in: staffId=s-anna, branchId=/branch/mitte"));
        QVERIFY(log.contains("[TimeTrackingService] Response status: 200"));
        QVERIFY(log.contains("[TimeTrackingService] ✅ Clocked in successfully: " + id));
        QVERIFY(log.contains("[TimeTrackingNotifier] ✅ Clocked in at 2026-12-14 12:00:00.000"));

        // 3 h 25 min 40 s must show as 03:25: the leftover seconds are dropped, not rounded up.
        env->clock().advanceSeconds(3 * 3600 + 25 * 60 + 40);
        QCOMPARE(clock.formattedDuration(), QStringLiteral("03:25"));
        await(clock.clockOut(30));
        QVERIFY(!clock.isClockedIn());
        QVERIFY(!clock.timeEntryId() && !clock.clockInTime());
        QCOMPARE(clock.formattedDuration(), QStringLiteral("00:00"));
        QCOMPARE(env->backend().requestsTo(clockOut).constFirst().body,
                 text("{'timeEntryId':'") + id.toUtf8() + text("','breakMinutes':30}"));
        QVERIFY(log.contains("[TimeTrackingService] 🕐 Clocking out: timeEntryId=" + id + ", breakMinutes=30"));
        // The duration is logged although the start time is cleared by then, so it has to be
        // worked out before the reset. The 30-minute break is not subtracted from it.
        QVERIFY(log.contains("[TimeTrackingNotifier] ✅ Clocked out. Duration: 03:25"));
        const QJsonObject entry = env->backend().state().value("timeEntries").toArray().at(0).toObject();
        QCOMPARE(entry.value("breakMinutes").toInt(), 30);
        QVERIFY(!entry.value("clockOut").isNull());
    }

    void failedClockInKeepsTheClockOut_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // Only status 200 counts as success, even when the body of another status carries a valid
        // id.
        QTest::newRow("201 is not success") << 201 << text("{'timeEntryId':'te-1'}") << "Failed to clock in";
        QTest::newRow("backend error text") << 409 << text("{'error':'Mitarbeiter ist gesperrt'}")
                                            << "Mitarbeiter ist gesperrt";
        // An error field is used as the message only if it is a string; the object here leads to
        // the fallback text.
        QTest::newRow("error that is no text") << 500 << text("{'error':{'code':7}}") << "Failed to clock in";
        // Here the status is fine but the id is missing, so the message comes from reading the
        // reply and only has to name the field.
        QTest::newRow("200 without an id") << 200 << text("{'success':true}") << "timeEntryId";
        // The empty expected message means that the wording is not compared; the call still has to
        // throw.
        QTest::newRow("body that is not JSON") << 502 << QByteArray("<html>Bad Gateway</html>") << "";
    }
    void failedClockInKeepsTheClockOut() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // The fault remains set for the whole test, so the service call and the later notifier
        // call meet the same reply.
        env->backend().setFault(clockIn, {status, 0, false, body});
        try {
            await(service().clockIn("mitte", "s-anna"));
            QFAIL("clock-in should have failed");
        } catch (const std::exception &error) {
            // A 200 reply fails while being read, so its text is only searched for the field name.
            // Other statuses must give exactly the expected message, where the row has one.
            if (status == 200)
                QVERIFY(QString::fromUtf8(error.what()).contains(message));
            else if (!message.isEmpty())
                QCOMPARE(QString::fromUtf8(error.what()), message);
        }

        LogCapture log;
        // The same failure through the notifier does not throw: it is logged, loading ends, and no
        // entry is left behind.
        await(notifier().clockIn("mitte", "s-anna"));
        QVERIFY(!notifier().isClockedIn());
        QVERIFY(!notifier().isLoading());
        QVERIFY(!notifier().timeEntryId());
        QVERIFY(log.contains("[TimeTrackingNotifier] ❌ Clock in error: "));
        QVERIFY(log.contains(message));
    }

    void failedClockOutKeepsTheEntryForTheNextTry() {
        await(notifier().clockIn("mitte", "s-jonas"));
        const QString id = *notifier().timeEntryId();
        env->backend().setFault(clockOut, {500, 0, false, text("{'error':'Datenbank nicht erreichbar'}")});
        LogCapture log;
        await(notifier().clockOut(15));
        QVERIFY(log.contains("[TimeTrackingNotifier] ❌ Clock out error: Datenbank nicht erreichbar"));
        QVERIFY(notifier().isClockedIn());
        // The id must survive the failure, since the next clock-out could not name the entry on
        // the server without it.
        QCOMPARE(notifier().timeEntryId(), std::optional<QString>(id));
        QVERIFY(!notifier().isLoading());

        env->backend().clearFault(clockOut);
        await(notifier().clockOut(15));
        QVERIFY(!notifier().isClockedIn());
        const auto tries = env->backend().requestsTo(clockOut);
        QCOMPARE(tries.size(), 2);
        // Equal bodies prove that the second try closes the same entry with the same break.
        QCOMPARE(tries.at(1).body, tries.at(0).body);
    }

    void clockOutWithoutAnEntrySendsNothing() {
        QSignalSpy changed(&notifier(), &TimeTrackingNotifier::changed);
        await(notifier().clockOut(5));
        // One signal, against two for a clock-in: without an entry there is no loading phase, but
        // listeners are still told once.
        QCOMPARE(changed.size(), 1);
        QVERIFY(env->backend().requestsTo(clockOut).isEmpty());
        QVERIFY(!notifier().isLoading());
    }

    void fallbackTextOfAFailedClockOut() {
        // Valid JSON without an error field, so the service has no backend text to show and must
        // use its own.
        env->backend().setFault(clockOut, {400, 0, false, text("{}")});
        try {
            await(service().clockOut("te-1", 0));
            QFAIL("clock-out should have failed");
        } catch (const ServiceError &error) {
            QCOMPARE(error.message(), QStringLiteral("Failed to clock out"));
        }
    }

    void durationAsHoursAndMinutes_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("shown");
        // 9 h 5 min 59 s gives 09:05, with both parts padded to two digits.
        QTest::newRow("seconds are cut") << qint64(9 * 3600 + 5 * 60 + 59) << "09:05";
        QTest::newRow("just started") << qint64(59) << "00:00";
        // Hours do not wrap at midnight: 26 h 1 min stays 26:01, and the next row shows that the
        // hour part may grow to three digits.
        QTest::newRow("past a day") << qint64(26 * 3600 + 60) << "26:01";
        QTest::newRow("past 99 hours") << qint64(123 * 3600 + 4 * 60) << "123:04";
        // A negative span, possible when the device clock is set back during a shift, is shown as
        // zero rather than with a minus sign.
        QTest::newRow("clock set back") << qint64(-125) << "00:00";
    }
    void durationAsHoursAndMinutes() {
        QFETCH(qint64, seconds);
        QFETCH(QString, shown);
        QCOMPARE(TimeTrackingNotifier::formatDuration(std::chrono::seconds(seconds)), shown);
    }

    void aChangedServerGetsTheNextClockIn() {
        // A second server created with the first one's token, so the credentials the client
        // already sends are the ones it knows.
        FakeBackend other(env->backend().token());
        other.loadFixtures();
        installDemoRoutes(other);
        // start() gives 0 on failure. Fixtures and routes are in place before it, so the server is
        // ready for its first request.
        QVERIFY(other.start() != 0);
        await(notifier().clockIn("mitte", "s-anna"));
        // Changed after the services exist and have been used, so the address must be looked up
        // for each request; a copy taken at construction would keep sending to the old server.
        env->services().apiConfig().customServerUrl = other.baseUrl();
        await(notifier().clockOut(0)); // the open entry is the old server's: it fails there
        QCOMPARE(other.requestsTo(clockOut).size(), 1);
        // Goes through the service directly, so the result does not depend on the entry the
        // notifier still holds.
        await(service().clockIn("mitte", "s-lena"));
        QCOMPARE(other.requestsTo(clockIn).size(), 1);
        // Still the single clock-in from before the switch: nothing more reached the old server.
        QCOMPARE(env->backend().requestsTo(clockIn).size(), 1);
    }

private:
    TimeTrackingService &service() { return env->services().timeTrackingService(); }
    // The notifier lives in the environment's services, so repeated calls within a test reach the
    // same state, and it is gone after cleanup().
    TimeTrackingNotifier &notifier() { return env->services().timeTrackingProvider(); }
    std::unique_ptr<TestEnv> env;
};

} // namespace tst_time_tracking

QTEST_GUILESS_MAIN(tst_time_tracking::TestTimeTracking)
#include "tst_time_tracking.moc"
