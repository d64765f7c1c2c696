// The record of unsettled requests on its own: written before the request leaves and read back by
// a restarted till, holding its places at once; its re-read at the entry's time and again while
// the server cannot be read; the bound after which an entry ends unchecked, counted from a re-read
// time no wrong clock can push away; the change of server; an unreadable file; entries that do not
// fit their road, kept aside while the others hold.
#include "core/error/message_center.h"
#include "core/services/unsettled_requests.h"
#include "core/utils/job_runner.h"
#include "core/utils/recheck_timers.h"
#include "core/error/snack_bar.h"
#include "fake_clock.h"
#include "fake_timer_source.h"

#include "core/utils/json_reader.h"

#include <QDir>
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

// A payment's road as the record sees it: it reads a number "total", and reads an entry again 65 s
// after its send.
UnsettledRequests::EntryRules paymentRules() {
    UnsettledRequests::EntryRules rules;
    rules.check = [](const UnsettledRequest &entry) {
        JsonReader(entry.details, QStringLiteral("payment")).requireDouble(QStringLiteral("total"));
    };
    rules.readAt = [](const UnsettledRequest &, const QDateTime &sentAt) { return sentAt.addSecs(65); };
    return rules;
}

void writeFile(const QString &path, const QByteArray &content) {
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(content);
}

} // namespace

class TestUnsettledRequests : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("unsettled-requests.json")); }
    QStringList keptAside() const {
        return QDir(dir.path()).entryList({QStringLiteral("unsettled-requests.kept-aside-*.json")}, QDir::Files,
                                          QDir::Name);
    }

private slots:
    void init() {
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(name));
    }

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
    // the re-read time the entry ends with a message that stays, and its seat asks first instead
    // of holding. At start the re-read time is the earliest of the one written, the send plus the
    // road's delay and the start plus that delay, and not before the start: a re-read time far
    // ahead (a clock that was wrong when the entry was written) holds the seat no longer.
    void aRereadFailingPastItsBoundEndsUnchecked_data() {
        QTest::addColumn<int>("startedAfterSeconds");
        QTest::addColumn<QDateTime>("sentAt");
        QTest::addColumn<QDateTime>("recheckAt");
        QTest::addColumn<int>("firstReadAfterStartSeconds");
        QTest::addColumn<int>("boundAfterStartSeconds");
        QTest::newRow("running since the send") << 0 << start << start.addSecs(65) << 65 << 65 + 600;
        QTest::newRow("started long after the send") << 3600 << start << start.addSecs(65) << 0 << 600;
        const QDateTime farAhead(QDate(9999, 12, 31), QTime(23, 0));
        QTest::newRow("re-read time in 9999, sent long before the start: read at once")
            << 600 << start << farAhead << 0 << 600;
        QTest::newRow("sent and re-read a day ahead: read at start plus the road's delay")
            << 0 << start.addDays(1) << start.addDays(1).addSecs(65) << 65 << 65 + 600;
    }
    void aRereadFailingPastItsBoundEndsUnchecked() {
        QFETCH(int, startedAfterSeconds);
        QFETCH(QDateTime, sentAt);
        QFETCH(QDateTime, recheckAt);
        QFETCH(int, firstReadAfterStartSeconds);
        QFETCH(int, boundAfterStartSeconds);
        {
            Run first(file(), start, serverA);
            UnsettledRequest entry = paymentAt(QStringLiteral("t4"), sentAt);
            entry.recheckAt = recheckAt;
            QVERIFY(first.record.write(entry));
        }
        Run run(file(), start.addSecs(startedAfterSeconds), serverA);
        run.record.setRules(UnsettledKind::payment, paymentRules());
        QVERIFY(run.record.load());
        int reads = 0;
        run.record.setRoad(UnsettledKind::payment, [&](const UnsettledRequest &) -> UnsettledRequests::Recheck {
            return [&]() -> QCoro::Task<UnsettledRequests::Reread> {
                ++reads;
                co_return UnsettledRequests::Reread::readAgain;
            };
        });
        if (firstReadAfterStartSeconds > 0) {
            run.advance(std::chrono::seconds(firstReadAfterStartSeconds - 1));
            QCOMPARE(reads, 0);
            run.advance(std::chrono::seconds(1));
        } else {
            run.advance(std::chrono::milliseconds(0));
        }
        QTRY_COMPARE(reads, 1);
        run.advance(std::chrono::seconds(boundAfterStartSeconds - firstReadAfterStartSeconds - 1));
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
    // change of server; started on its server again, it reads it again at once, also when its
    // re-read time lies far ahead (a clock that was wrong when it was written), and ends it
    // unchecked ten minutes after the return.
    void aStartOnAnotherServerEndsTheEntry_data() {
        QTest::addColumn<QDateTime>("recheckAt");
        QTest::newRow("re-read time as written") << start.addSecs(65);
        QTest::newRow("re-read time in 9999") << QDateTime(QDate(9999, 12, 31), QTime(23, 0));
    }
    void aStartOnAnotherServerEndsTheEntry() {
        QFETCH(QDateTime, recheckAt);
        {
            Run first(file(), start, serverA);
            UnsettledRequest entry = paymentAt(QStringLiteral("t4"), start);
            entry.recheckAt = recheckAt;
            QVERIFY(first.record.write(entry));
        }
        {
            Run run(file(), start.addSecs(10), serverB);
            run.record.setRules(UnsettledKind::payment, paymentRules());
            QVERIFY(run.record.load());
            QVERIFY(run.messages.message().contains(QStringLiteral("weil der Server gewechselt wurde")));
        }
        Run back(file(), start.addSecs(600), serverA);
        back.record.setRules(UnsettledKind::payment, paymentRules());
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
        back.advance(std::chrono::minutes(10) - std::chrono::seconds(1));
        QVERIFY(back.record.seatHold(QStringLiteral("mitte"), QStringLiteral("t4")));
        back.advance(std::chrono::seconds(1));
        QTRY_VERIFY(!back.record.seatHold(QStringLiteral("mitte"), QStringLiteral("t4")));
        QCOMPARE(back.record.find(QStringLiteral("payment|mitte|t4"))->askReason,
                 UnsettledRequest::AskReason::uncheckable);
    }

    // A file the till cannot read is said at start, kept aside, and the record starts empty.
    void anUnreadableFileIsSaid_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{\"version\": 1, \"requests\": [");
        QTest::newRow("no list of requests") << QByteArray("{\"version\": 1, \"requests\": {}}");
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
        // Spoiled again: kept beside the first, which stays as it was.
        {
            QFile out(file());
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(content);
        }
        Run again(file(), start, serverA);
        QVERIFY(!again.record.load());
        QFile first(file() + QStringLiteral(".unreadable"));
        QVERIFY(first.open(QIODevice::ReadOnly));
        QCOMPARE(first.readAll(), content);
        QVERIFY(QFile::exists(file() + QStringLiteral(".unreadable-2")));
    }

    // An entry that cannot be read, or whose details do not fit what its road reads, leaves the
    // record for a file of its own, as it was read, readable by the owner only and beside any
    // earlier one; the message that stays names it, its place (when it can be read) asks first,
    // and the entry beside it holds as before. The next start keeps the stand-in and sets nothing
    // more aside.
    void entriesThatDoNotFitAreKeptAside_data() {
        QTest::addColumn<QByteArray>("spoiled"); // the entry of Tisch 4 as the file holds it
        QTest::addColumn<bool>("placeAsks");
        const QByteArray head = "{\"key\":\"payment|mitte|t4\",\"kind\":\"payment\",\"state\":\"unsettled\","
                                "\"server\":\"http://127.0.0.1:1111\",\"branch\":\"mitte\",";
        const QByteArray times = "\"sentAt\":\"2026-12-14T11:00:00.000Z\",\"recheckAt\":\"2026-12-14T11:01:05.000Z\","
                                 "\"label\":\"Zahlung Tisch 4 (€12,50)\",";
        QTest::newRow("a detail its road reads, of another type")
            << head + "\"seat\":\"t4\"," + times + "\"details\":{\"total\":\"12,50\"}}" << true;
        QTest::newRow("details that are no object") << head + "\"seat\":\"t4\"," + times + "\"details\":[1]}" << true;
        QTest::newRow("an entry asking first since a read found it not booked, a detail of another type")
            << QByteArray("{\"key\":\"payment|mitte|t4\",\"kind\":\"payment\",\"state\":\"askFirst\","
                          "\"askReason\":\"notBooked\",\"askingSince\":\"2026-12-14T11:01:07.000Z\","
                          "\"server\":\"http://127.0.0.1:1111\",\"branch\":\"mitte\",\"seat\":\"t4\",") +
                   times + "\"details\":{\"total\":\"12,50\"}}"
            << true;
        QTest::newRow("a seat of another type: no place to ask")
            << head + "\"seat\":4," + times + "\"details\":{\"total\":12.5}}" << false;
        QTest::newRow("an entry without its kind")
            << QByteArray("{\"key\":\"payment|mitte|t4\",\"state\":\"sending\",\"server\":\"http://127.0.0.1:1111\","
                          "\"branch\":\"mitte\",\"seat\":\"t4\",") +
                   times + "\"details\":{}}"
            << false;
    }
    void entriesThatDoNotFitAreKeptAside() {
        QFETCH(QByteArray, spoiled);
        QFETCH(bool, placeAsks);
        {
            Run first(file(), start, serverA);
            QVERIFY(first.record.write(paymentAt(QStringLiteral("t2"), start)));
        }
        QFile written(file());
        QVERIFY(written.open(QIODevice::ReadOnly));
        Json record = JsonText::parse(written.readAll());
        written.close();
        record["requests"].push_back(JsonText::parse(spoiled));
        writeFile(file(), JsonText::dump(record));
        // An earlier kept-aside file with the name the first one would take: never written over.
        const QString earlier = dir.filePath(QStringLiteral("unsettled-requests.kept-aside-20261214-120000-1.json"));
        writeFile(earlier, "earlier");

        Run run(file(), start, serverA);
        run.record.setRules(UnsettledKind::payment, paymentRules());
        QVERIFY(run.record.load());
        QVERIFY(run.messages.message().startsWith(
            QStringLiteral("Ein Eintrag der Liste ungeklärter Buchungen war beschädigt und wurde beiseitegelegt: ")));
        QVERIFY2(run.messages.message().contains(QStringLiteral(": Zahlung Tisch 4 (€12,50).")),
                 qPrintable(run.messages.message()));
        QCOMPARE(run.messages.message().contains(QStringLiteral("fragt die Kasse „Zuerst prüfen“")), placeAsks);
        QCOMPARE(run.record.seatHold(QStringLiteral("mitte"), QStringLiteral("t2"))->key, QStringLiteral("payment|mitte|t2"));
        QVERIFY(!run.record.seatHold(QStringLiteral("mitte"), QStringLiteral("t4")));
        const auto atT4 = [](const UnsettledRequest &entry) { return entry.seat == QStringLiteral("t4"); };
        QCOMPARE(run.record.askingFirst(atT4).has_value(), placeAsks);
        // Its question says since when: the start that kept it aside.
        if (placeAsks)
            QCOMPARE(run.record.askingFirst(atT4)->askingSince, start);

        QCOMPARE(keptAside(), QStringList({QStringLiteral("unsettled-requests.kept-aside-20261214-120000-1.json"),
                                           QStringLiteral("unsettled-requests.kept-aside-20261214-120000-2.json")}));
        QFile aside(dir.filePath(keptAside().last()));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QVERIFY(JsonText::parse(aside.readAll()) == JsonText::parse(spoiled));
        QCOMPARE(aside.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFileDevice::Permissions());
        QFile first(earlier);
        QVERIFY(first.open(QIODevice::ReadOnly));
        QCOMPARE(first.readAll(), QByteArray("earlier"));

        Run again(file(), start.addSecs(30), serverA);
        again.record.setRules(UnsettledKind::payment, paymentRules());
        QVERIFY(again.record.load());
        QVERIFY(!again.messages.showing());
        QCOMPARE(keptAside().size(), 2);
        QCOMPARE(again.record.askingFirst(atT4).has_value(), placeAsks);
        QVERIFY(again.record.seatHold(QStringLiteral("mitte"), QStringLiteral("t2")));
    }

    // The holds every screen asks never throw, whatever an entry written since the start holds: a
    // move whose target is a number holds its source and no other table.
    void aHoldReadsADamagedEntryWithoutThrowing() {
        Run run(file(), start, serverA);
        QVERIFY(run.record.load());
        UnsettledRequest move = paymentAt(QStringLiteral("t4"), start);
        move.key = QStringLiteral("move|mitte/t4/t30");
        move.kind = UnsettledKind::move;
        move.details = Json{{"targetSeat", 30}};
        QVERIFY(run.record.write(move));
        QVERIFY(!run.record.seatHold(QStringLiteral("mitte"), QStringLiteral("t5")));
        QVERIFY(!run.record.seatHold(QStringLiteral("mitte"), QStringLiteral("30")));
        QCOMPARE(run.record.seatHold(QStringLiteral("mitte"), QStringLiteral("t4"))->key, move.key);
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
