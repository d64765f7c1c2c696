// The record of unsettled requests on its own: written before the request leaves and read back by
// a restarted till, holding its places at once; its re-read at the entry's time and again while
// the server cannot be read; the bound after which an entry ends unchecked; the change of server;
// an unreadable file.
#include "core/error/message_center.h"
#include "core/services/unsettled_requests.h"
#include "core/utils/job_runner.h"
#include "core/utils/recheck_timers.h"
#include "core/error/snack_bar.h"
#include "fake_clock.h"
#include "fake_timer_source.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace tst_unsettled_requests {

namespace {

const QString serverA = QStringLiteral("http://127.0.0.1:1111");
const QString serverB = QStringLiteral("http://127.0.0.1:2222");

// One run of the till: its clock, timers, jobs and messages around one record on `file`.
struct Run {
    FakeClock clock;
    FakeTimerSource timers{&clock};
    JobRunner jobs;
    MessageCenter messages;
    RecheckTimers rechecks{clock, [this]() -> TimerSource & { return timers; }};
    QString server;
    UnsettledRequests record;

    Run(const QString &file, const QDateTime &now, QString serverInUse)
        : clock(now), server(std::move(serverInUse)),
          record(file, {clock, rechecks, jobs, messages, [this] { return server; }}) {}

    void advance(std::chrono::milliseconds by) {
        timers.advance(by);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

UnsettledRequest paymentAt(const QString &seat, const QDateTime &sentAt) {
    UnsettledRequest entry;
    entry.key = QStringLiteral("payment|mitte|") + seat;
    entry.kind = UnsettledKind::payment;
    entry.branch = QStringLiteral("mitte");
    entry.seat = seat;
    entry.sentAt = sentAt;
    entry.recheckAt = sentAt.addSecs(65);
    entry.label = QStringLiteral("Zahlung Tisch 4 (€12,50)");
    entry.waitText = QStringLiteral("Zahlung wird noch geprüft – bitte warten");
    entry.details = Json{{"total", 12.5}};
    return entry;
}

const QDateTime start(QDate(2026, 12, 14), QTime(12, 0));

} // namespace

class TestUnsettledRequests : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("unsettled-requests.json")); }

private slots:
    void init() { QFile::remove(file()); QFile::remove(file() + QStringLiteral(".unreadable")); }

    // Written before the request leaves; a till killed and started again holds the seat at once,
    // with everything the road wrote, and reads it again at its time (at once when that passed).
    void anEntryOutlivesARestart_data() {
        QTest::addColumn<int>("restartAfterSeconds");
        QTest::addColumn<int>("rereadAfterSeconds");
        QTest::newRow("restarted before its re-read time") << 30 << 35;
        QTest::newRow("restarted after its re-read time") << 90 << 0;
    }
    void anEntryOutlivesARestart() {
        QFETCH(int, restartAfterSeconds);
        QFETCH(int, rereadAfterSeconds);
        {
            Run first(file(), start, serverA);
            QVERIFY(first.record.load());
            QVERIFY(first.record.write(paymentAt(QStringLiteral("t4"), start)));
            QCOMPARE(QFile::permissions(file()) & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                     QFileDevice::Permissions());
        } // killed: nothing more is written
        Run second(file(), start.addSecs(restartAfterSeconds), serverA);
        QVERIFY(second.record.load());
        const std::optional<UnsettledRequest> held = second.record.seatHold(QStringLiteral("/branch/mitte"),
                                                                            QStringLiteral("/seat/t4"));
        QVERIFY(held);
        QCOMPARE(held->state, UnsettledRequest::State::sending);
        QCOMPARE(held->waitText, QStringLiteral("Zahlung wird noch geprüft – bitte warten"));
        QCOMPARE(held->details.value("total", 0.0), 12.5);
        QCOMPARE(held->server, serverA);

        int reads = 0;
        second.record.setRoad(UnsettledKind::payment, [&](const UnsettledRequest &entry) -> UnsettledRequests::Recheck {
            return [&, key = entry.key]() -> QCoro::Task<UnsettledRequests::Reread> {
                ++reads;
                second.record.settle(key);
                co_return UnsettledRequests::Reread::settled;
            };
        });
        if (rereadAfterSeconds > 0) {
            second.advance(std::chrono::seconds(rereadAfterSeconds - 1));
            QCOMPARE(reads, 0);
        }
        second.advance(std::chrono::seconds(1));
        QTRY_COMPARE(reads, 1);
        QVERIFY(!second.record.seatHold(QStringLiteral("mitte"), QStringLiteral("t4")));
        Run third(file(), second.clock.now(), serverA);
        QVERIFY(third.record.load());
        QVERIFY(third.record.entries([](const UnsettledRequest &) { return true; }).isEmpty());
    }

    // A server that cannot be read keeps the hold and is read again every 15 s; ten minutes after
    // the re-read time (and two after the till's start at least) the entry ends with a message
    // that stays, and its seat asks first instead of holding.
    void aRereadFailingPastItsBoundEndsUnchecked_data() {
        QTest::addColumn<int>("startedAfterSeconds");
        QTest::addColumn<int>("boundAfterStartSeconds");
        QTest::newRow("running since the send") << 0 << 65 + 600;
        QTest::newRow("started long after the send") << 3600 << 120;
    }
    void aRereadFailingPastItsBoundEndsUnchecked() {
        QFETCH(int, startedAfterSeconds);
        QFETCH(int, boundAfterStartSeconds);
        {
            Run first(file(), start, serverA);
            QVERIFY(first.record.write(paymentAt(QStringLiteral("t4"), start)));
        }
        Run run(file(), start.addSecs(startedAfterSeconds), serverA);
        QVERIFY(run.record.load());
        int reads = 0;
        run.record.setRoad(UnsettledKind::payment, [&](const UnsettledRequest &) -> UnsettledRequests::Recheck {
            return [&]() -> QCoro::Task<UnsettledRequests::Reread> {
                ++reads;
                co_return UnsettledRequests::Reread::readAgain;
            };
        });
        run.advance(std::chrono::seconds(boundAfterStartSeconds - 1));
        QVERIFY(reads >= 2);
        QVERIFY(run.record.seatHold(QStringLiteral("mitte"), QStringLiteral("t4")));
        run.advance(std::chrono::seconds(1));
        QTRY_VERIFY(!run.record.seatHold(QStringLiteral("mitte"), QStringLiteral("t4")));
        const std::optional<UnsettledRequest> asking = run.record.askingFirst(
            [](const UnsettledRequest &entry) { return entry.seat == QStringLiteral("t4"); });
        QVERIFY(asking);
        QCOMPARE(asking->askReason, UnsettledRequest::AskReason::uncheckable);
        QCOMPARE(run.messages.message(),
                 QStringLiteral("Zahlung Tisch 4 (€12,50) konnte nicht geprüft werden – bitte unter „Rechnungen“ prüfen"));
        const int readsAtEnd = reads;
        run.advance(std::chrono::minutes(5));
        QCOMPARE(reads, readsAtEnd);
    }

    // An entry is read only on the server it went to. At a change of server it ends: its earlier
    // message gives way to one message naming it and the server to look on, and nothing is read
    // from the new server. Back on its server it holds again and is read at once, its bound counted
    // from the return: a read that settles it takes the change's message away; one that keeps
    // failing leaves that message until the bound ends it unchecked, in its own message.
    void aChangeOfServerAndBack_data() {
        QTest::addColumn<bool>("readSettles");
        QTest::newRow("the return's read settles it") << true;
        QTest::newRow("the return's read fails until its bound") << false;
    }
    void aChangeOfServerAndBack() {
        QFETCH(bool, readSettles);
        const QString key = QStringLiteral("payment|mitte|t4");
        Run run(file(), start, serverA);
        QVERIFY(run.record.load());
        QVERIFY(run.record.write(paymentAt(QStringLiteral("t4"), start)));
        int reads = 0;
        run.record.setRoad(UnsettledKind::payment, [&](const UnsettledRequest &entry) -> UnsettledRequests::Recheck {
            return [&, key = entry.key]() -> QCoro::Task<UnsettledRequests::Reread> {
                ++reads;
                if (!readSettles)
                    co_return UnsettledRequests::Reread::readAgain;
                run.record.settle(key);
                co_return UnsettledRequests::Reread::settled;
            };
        });
        SnackBar wait;
        wait.text = QStringLiteral("Zahlung wird noch geprüft … Um 12:01:05 Uhr prüft die Kasse");
        wait.topic = key;
        wait.action = SnackBarAction{QStringLiteral("OK"), {}};
        run.messages.showSnackBarFirst(wait);
        run.advance(std::chrono::seconds(27));

        run.server = serverB;
        run.record.serverChanged();
        const QString changed = QStringLiteral("Nicht geprüft, weil der Server gewechselt wurde: Zahlung Tisch 4 "
                                               "(€12,50). Ob gebucht wurde, ist unbekannt – bitte auf dem Server ") +
                                serverA + QStringLiteral(" unter „Rechnungen“ prüfen.");
        QCOMPARE(run.messages.message(), changed);
        QCOMPARE(run.messages.waiting(), 0); // the wait with its clock time is gone
        QVERIFY(!run.record.seatHold(QStringLiteral("mitte"), QStringLiteral("t4")));
        QVERIFY(!run.record.find(key));
        run.advance(std::chrono::minutes(20));
        QCOMPARE(reads, 0);

        run.server = serverA;
        const QDateTime returnedAt = run.clock.now();
        run.record.serverChanged();
        const std::optional<UnsettledRequest> held = run.record.seatHold(QStringLiteral("mitte"), QStringLiteral("t4"));
        QVERIFY(held);
        QCOMPARE(held->waitText, QStringLiteral("Zahlung Tisch 4 (€12,50) wird noch geprüft – bitte warten"));
        run.advance(std::chrono::milliseconds(1));
        QTRY_COMPARE(reads, 1);
        if (readSettles) {
            QVERIFY(!run.record.find(key));
            QVERIFY(!run.messages.showing());
            return;
        }
        // Read again every 15 s; the change's message stays while the server does not tell.
        run.advance(std::chrono::minutes(10) - std::chrono::seconds(1));
        QVERIFY(reads > 2);
        QVERIFY(run.record.seatHold(QStringLiteral("mitte"), QStringLiteral("t4")));
        QCOMPARE(run.messages.message(), changed);
        run.advance(std::chrono::seconds(1));
        QTRY_VERIFY(!run.record.seatHold(QStringLiteral("mitte"), QStringLiteral("t4")));
        const std::optional<UnsettledRequest> asking = run.record.find(key);
        QCOMPARE(asking->askReason, UnsettledRequest::AskReason::uncheckable);
        QVERIFY(asking->askingSince >= returnedAt.addSecs(600) && asking->askingSince <= run.clock.now());
        QCOMPARE(run.messages.message(),
                 QStringLiteral("Zahlung Tisch 4 (€12,50) konnte nicht geprüft werden – bitte unter „Rechnungen“ prüfen"));
        QCOMPARE(run.messages.waiting(), 0);
        QVERIFY(!run.messages.holds(UnsettledRequests::otherServerTopic));
    }

    // A till started on another server than the one an entry went to ends it at once, as at a
    // change of server; started on its server again, it reads it again at once.
    void aStartOnAnotherServerEndsTheEntry() {
        {
            Run first(file(), start, serverA);
            QVERIFY(first.record.write(paymentAt(QStringLiteral("t4"), start)));
        }
        {
            Run run(file(), start.addSecs(10), serverB);
            QVERIFY(run.record.load());
            QVERIFY(run.messages.message().contains(QStringLiteral("weil der Server gewechselt wurde")));
        }
        Run back(file(), start.addSecs(600), serverA);
        QVERIFY(back.record.load());
        QVERIFY(back.record.seatHold(QStringLiteral("mitte"), QStringLiteral("t4")));
        int reads = 0;
        back.record.setRoad(UnsettledKind::payment, [&](const UnsettledRequest &) -> UnsettledRequests::Recheck {
            return [&]() -> QCoro::Task<UnsettledRequests::Reread> {
                ++reads;
                co_return UnsettledRequests::Reread::readAgain;
            };
        });
        back.advance(std::chrono::milliseconds(1));
        QTRY_COMPARE(reads, 1);
    }

    // A file the till cannot read is said at start, kept aside, and the record starts empty.
    void anUnreadableFileIsSaid_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{\"version\": 1, \"requests\": [");
        QTest::newRow("an entry without its kind") << QByteArray(
            "{\"version\":1,\"requests\":[{\"key\":\"k\",\"state\":\"sending\",\"server\":\"x\","
            "\"sentAt\":\"2026-12-14T11:00:00.000Z\",\"recheckAt\":\"2026-12-14T11:01:05.000Z\"}]}");
        QTest::newRow("another version") << QByteArray("{\"version\": 2, \"requests\": []}");
    }
    void anUnreadableFileIsSaid() {
        QFETCH(QByteArray, content);
        {
            QFile out(file());
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        Run run(file(), start, serverA);
        QVERIFY(!run.record.load());
        QVERIFY(run.messages.message().startsWith(QStringLiteral("Die Liste der ungeklärten Buchungen des letzten Laufs ist unlesbar")));
        QVERIFY(QFile::exists(file() + QStringLiteral(".unreadable")));
        QVERIFY(run.record.write(paymentAt(QStringLiteral("t4"), start)));
        QVERIFY(run.record.seatHold(QStringLiteral("mitte"), QStringLiteral("t4")));
    }

    // A move holds its target seat as well as its source; a correction holds its invoice.
    void holdsAreFoundByPlace() {
        Run run(file(), start, serverA);
        QVERIFY(run.record.load());
        UnsettledRequest move = paymentAt(QStringLiteral("t4"), start);
        move.key = QStringLiteral("move|mitte|t4");
        move.kind = UnsettledKind::move;
        move.details = Json{{"targetSeat", "/seat/t30"}};
        QVERIFY(run.record.write(move));
        UnsettledRequest restore = paymentAt(QString(), start);
        restore.key = QStringLiteral("restore|o51");
        restore.kind = UnsettledKind::restore;
        restore.invoiceId = QStringLiteral("o51");
        QVERIFY(run.record.write(restore));
        QCOMPARE(run.record.seatHold(QStringLiteral("mitte"), QStringLiteral("t30"))->key, move.key);
        QCOMPARE(run.record.seatHold(QStringLiteral("/branch/mitte"), QStringLiteral("/seat/t4"))->key, move.key);
        QVERIFY(!run.record.seatHold(QStringLiteral("mitte"), QStringLiteral("t5")));
        QCOMPARE(run.record.invoiceHold(QStringLiteral("o51"))->kind, UnsettledKind::restore);
        QVERIFY(!run.record.invoiceHold(QStringLiteral("o52")));
    }
};

} // namespace tst_unsettled_requests

QTEST_MAIN(tst_unsettled_requests::TestUnsettledRequests)
#include "tst_unsettled_requests.moc"
