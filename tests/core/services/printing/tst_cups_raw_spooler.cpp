#include "core/platform/process_user.h"
#include "core/services/document_printing.h"
#include "core/services/print_in_order.h"
#include "core/services/printing/cups_job_status.h"
#include "core/services/printing/cups_raw_spooler.h"
#include "core/utils/log.h"
#include "fake_process_runner.h"
#include "fake_timer_source.h"
#include "printing_station.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <functional>

namespace tst_cups_raw_spooler {

using namespace std::chrono_literals;
using Paper = SpoolerVerdict::Paper;

// What `lpstat` printed on a private cupsd (cups_readings/README.md).
QByteArray recorded(const QString &name) {
    QFile file(QDir(qEnvironmentVariable("KPOS_SOURCE_DIR"))
                   .filePath(QStringLiteral("tests/core/services/printing/cups_readings/") + name + QStringLiteral(".txt")));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing recorded reading %s", qPrintable(name));
    return file.readAll();
}

// A recorded `lpstat -o` listing whose jobs are the till's: owned by the user this process runs as.
QByteArray ownedByTheTill(QByteArray listing) {
    return listing.replace(" root ", " " + processUserName().toLocal8Bit() + " ");
}

const QByteArray idleQueue = "printer Bon is idle.  enabled since Thu Dec 17 20:08:16 2026\n"
                             "\tForm mounted:\n"
                             "\tAlerts: none\n";

// A reading in a script of readings that `lpstat` cannot give ("lpstat: Forbidden").
const QString unreadable = QStringLiteral("unreadable");

// A CUPS queue as the client tools see it, on the test's clock: `lp` queues the next job id
// (Bon-<n>); the n-th reading of queue and printer shows the n-th of `listings` (the last one
// again once they are used up) until the job is done (after `readingsUntilPrinted` readings;
// never when negative), then the idle queue; a look at the queue's jobs alone (`lpstat -oBon`)
// shows `jobs`; `cancel` answers `cancelAnswer` (exit 0 when empty).
struct ScriptedCups {
    FakeClock clock;
    FakeTimerSource timers{&clock};
    FakeProcessRunner runner;
    CupsRawSpooler spooler{runner, [this]() -> TimerSource & { return timers; }, clock};
    int nextJob = 7;
    int readings = 0;
    QList<QByteArray> listings;
    QByteArray jobs;
    int readingsUntilPrinted = -1;
    QByteArray cancelAnswer;
    QByteArray schedulerAnswer = "scheduler is running\n";

    ScriptedCups() {
        runner.useTimers(timers);
        spooler.setPollInterval(100ms);
        runner.setHandler(QStringLiteral("lp"), [this](const ProcessRequest &) {
            readings = 0;
            return processResult(0, "request id is Bon-" + QByteArray::number(nextJob++) + " (1 file(s))\n");
        });
        runner.setHandler(QStringLiteral("lpstat"), [this](const ProcessRequest &request) {
            if (request.arguments == QStringList{"-r"})
                return processResult(0, schedulerAnswer);
            if (request.arguments.size() == 1)
                return processResult(0, jobs);
            ++readings;
            const bool done = readingsUntilPrinted >= 0 && readings > readingsUntilPrinted;
            const QByteArray listing = listings.isEmpty() ? QByteArray() : listings.value(readings - 1, listings.last());
            if (!done && listing == unreadable.toLatin1())
                return processResult(1, {}, "lpstat: Forbidden");
            return processResult(0, done ? idleQueue : listing);
        });
        runner.setHandler(QStringLiteral("cancel"), [this](const ProcessRequest &) {
            return cancelAnswer.isEmpty() ? processResult(0) : processResult(1, {}, cancelAnswer);
        });
    }

    // Readings in the order the queue shows them, by their names in cups_readings/.
    void show(const QStringList &names) {
        listings.clear();
        for (const QString &name : names)
            listings.append(name == unreadable ? unreadable.toLatin1() : recorded(name));
    }

    // A job with the output's handle `job`, run to its end on the test's clock.
    SpoolerVerdict print(const std::shared_ptr<SpoolerWait> &job) {
        QCoro::Task<SpoolerVerdict> printing =
            spooler.printRaw(QStringLiteral("Bon"), "x", QStringLiteral("/tmp/kelvarion_print_1_abc.bin"), job);
        return runToEnd(std::move(printing));
    }

    // Moves the test's time on in small steps, letting the runner's answers through between
    // them, until `ended` holds; false when it does not within 100 s of test time.
    bool runUntil(const std::function<bool()> &ended) {
        for (int step = 0; !ended() && step < 10000; ++step) {
            for (int turn = 0; turn < 5; ++turn)
                QCoreApplication::processEvents();
            if (!ended())
                timers.advance(10ms);
        }
        return ended();
    }

    // The same until the task has ended.
    template <typename T> T runToEnd(QCoro::Task<T> task) {
        std::optional<T> result;
        auto run = [](QCoro::Task<T> awaited, std::optional<T> *into) -> QCoro::Task<> { *into = co_await std::move(awaited); };
        QCoro::Task<> running = run(std::move(task), &result);
        if (!runUntil([&result] { return result.has_value(); }))
            qFatal("the job did not end within 100 s of test time");
        return *result;
    }
};

// Keeps what `job` ends with in `into`.
QCoro::Task<> keepVerdict(QCoro::Task<SpoolerVerdict> job, std::optional<SpoolerVerdict> *into) {
    *into = co_await std::move(job);
}

// One document of a tap: `file` handed to the scripted queue as `job`, its verdict kept.
QCoro::Task<> printDocument(ScriptedCups *cups, QString file, PrintOutput job, std::optional<SpoolerVerdict> *into) {
    QCoro::Task<SpoolerVerdict> printing = cups->spooler.printRaw(QStringLiteral("Bon"), "x", file, job.spooler());
    *into = co_await std::move(printing);
}

class TestCupsRawSpooler : public QObject {
    Q_OBJECT
private slots:
    void handsTheJobFileToLp() {
        ScriptedCups cups;
        cups.readingsUntilPrinted = 0;
        const QString name = QStringLiteral("-o;Theke'\"");
        QCoro::Task<SpoolerVerdict> printing =
            cups.spooler.printRaw(name, "x", QStringLiteral("/tmp/kelvarion_print_1_abc.bin"), SpoolerWait::create());
        QCOMPARE(int(cups.runToEnd(std::move(printing)).paper), int(Paper::printed));
        QCOMPARE(cups.runner.requestsOf(QStringLiteral("lp")).size(), 1);
        QCOMPARE(cups.runner.requestsOf(QStringLiteral("lp")).first().arguments,
                 QStringList({"-d", name, "-o", "raw", "/tmp/kelvarion_print_1_abc.bin"}));
        // The queue and its printer are read with the name in each option's own argument, in
        // the C locale.
        const ProcessRequest reading = cups.runner.requestsOf(QStringLiteral("lpstat")).first();
        QCOMPARE(reading.arguments, QStringList({"-l", "-o" + name, "-p" + name}));
        QCOMPARE(reading.environment.value(QStringLiteral("LC_ALL")), QStringLiteral("C"));
    }

    // The readings recorded from a private cupsd, in their order: a job never seen to reach the
    // printer did not print when the last reading shows it not reached, held, its queue stopped or
    // not begun; a job seen to reach it once, one whose backend has said nothing yet, and one
    // whose queue could no longer be read may be at the printer. `cancel` withdraws it by its
    // number either way. When `lp` runs past its limit, one look at the queue's jobs (`lpstat
    // -oBon`, within the output's 5-s wait) decides: a job of the till's user that the till does
    // not know is the one the killed `lp` left, followed and withdrawn like any other; no such
    // job: it never reached CUPS; a look that cannot read the queue leaves it unknown.
    void readingsDecide_data() {
        QTest::addColumn<QString>("cutOff"); // empty: `lp` answers; else what the look at the jobs shows
        QTest::addColumn<QStringList>("readings");
        QTest::addColumn<int>("job"); // the job followed and withdrawn; 0: none
        QTest::addColumn<int>("paper");
        QTest::addColumn<QString>("reason");

        const QString unreachable = QStringLiteral("Bon ist nicht bereit: nicht erreichbar");
        const QString stopped = QStringLiteral("Bon ist nicht bereit: angehalten");
        const QString notAnswering = QStringLiteral("CUPS antwortet nicht");
        const QString noJobs = QStringLiteral("no jobs");
        QTest::newRow("now printing, no message yet, then unavailable")
            << "" << QStringList{"now_printing_no_message", "now_printing_unavailable"} << 1 << int(Paper::notPrinted)
            << unreachable;
        QTest::newRow("usb backend waiting for the printer")
            << "" << QStringList{"usb_waiting_for_printer"} << 5 << int(Paper::notPrinted) << unreachable;
        QTest::newRow("still connecting") << "" << QStringList{"connecting"} << 10 << int(Paper::notPrinted) << unreachable;
        QTest::newRow("connected, then unavailable")
            << "" << QStringList{"connected", "connected_then_unavailable"} << 2 << int(Paper::maybePrinted) << "";
        QTest::newRow("now printing, no message at the last reading")
            << "" << QStringList{"now_printing_no_message"} << 1 << int(Paper::maybePrinted) << "";
        QTest::newRow("processing after the data")
            << "" << QStringList{"after_data_and_pending"} << 13 << int(Paper::maybePrinted) << "";
        QTest::newRow("unavailable, then the queue unreadable")
            << "" << QStringList{"now_printing_unavailable", unreadable} << 1 << int(Paper::maybePrinted)
            << "Bon: Druckerstatus nicht lesbar";
        QTest::newRow("pending behind another job")
            << "" << QStringList{"after_data_and_pending"} << 14 << int(Paper::notPrinted) << "Bon ist nicht bereit: belegt";
        QTest::newRow("held") << "" << QStringList{"held"} << 11 << int(Paper::notPrinted)
                              << "Bon ist nicht bereit: Auftrag angehalten";
        QTest::newRow("queue stopped before it began") << "" << QStringList{"stopped"} << 12 << int(Paper::notPrinted) << stopped;
        QTest::newRow("queue stopped after it began")
            << "" << QStringList{"after_data_and_pending", "stopped_after_begun"} << 13 << int(Paper::maybePrinted) << "";
        QTest::newRow("queue stopped, never seen to reach the printer")
            << "" << QStringList{"stopped_after_begun"} << 13 << int(Paper::notPrinted) << stopped;
        QTest::newRow("queue stopped, the job behind it")
            << "" << QStringList{"after_data_and_pending", "stopped_after_begun"} << 14 << int(Paper::notPrinted) << stopped;
        QTest::newRow("cut-off lp, no job in the queue") << noJobs << QStringList() << 0 << int(Paper::notPrinted) << notAnswering;
        QTest::newRow("cut-off lp, another user's job only")
            << "lookup_other_user" << QStringList() << 0 << int(Paper::notPrinted) << notAnswering;
        QTest::newRow("cut-off lp, the till's held job")
            << "lookup_held" << QStringList{"lookup_held_job"} << 3 << int(Paper::notPrinted)
            << "Bon ist nicht bereit: Auftrag angehalten";
        QTest::newRow("cut-off lp, the queue unreadable")
            << unreadable << QStringList() << 0 << int(Paper::maybePrinted) << notAnswering;
    }

    void readingsDecide() {
        QFETCH(QString, cutOff);
        QFETCH(QStringList, readings);
        QFETCH(int, job);
        QFETCH(int, paper);
        QFETCH(QString, reason);
        ScriptedCups cups;
        cups.nextJob = job;
        cups.show(readings);
        if (!cutOff.isEmpty()) {
            cups.runner.hang(QStringLiteral("lp"));
            if (cutOff == unreadable)
                cups.runner.respond(QStringLiteral("lpstat"), 1, {}, "lpstat: Forbidden");
            else if (cutOff != QLatin1String("no jobs"))
                cups.jobs = ownedByTheTill(recorded(cutOff));
        }
        const std::shared_ptr<SpoolerWait> wait = SpoolerWait::create();
        LogCapture log;
        const SpoolerVerdict verdict = cups.print(wait->forJob());
        QCOMPARE(int(verdict.paper), paper);
        QCOMPARE(verdict.reason, reason);
        QStringList withdrawn;
        for (const ProcessRequest &cancel : cups.runner.requestsOf(QStringLiteral("cancel")))
            withdrawn += cancel.arguments;
        QCOMPARE(withdrawn, job > 0 ? QStringList{QString::number(job)} : QStringList());
        if (job > 0)
            QVERIFY(log.contains(QStringLiteral("withdrawn: it will not print later")));
        if (cutOff.isEmpty()) {
            // Withdrawn once the 5-s wait is over.
            QVERIFY2(cups.timers.now() >= 5000ms && cups.timers.now() < 5300ms,
                     qPrintable(QString::number(cups.timers.now().count())));
        } else {
            // The look: the queue's name in the option's own argument, one reading's limit.
            const ProcessRequest look = cups.runner.requestsOf(QStringLiteral("lpstat")).first();
            QCOMPARE(look.arguments, QStringList{"-oBon"});
            QCOMPARE(qint64(look.limit.count()), qint64(2000));
            if (job == 0)
                QCOMPARE(cups.runner.requestsOf(QStringLiteral("lpstat")).size(), 1);
            // One `lp` limit, then at most the 5-s wait and one `cancel`.
            QVERIFY2(cups.timers.now() <= 8000ms + 5300ms, qPrintable(QString::number(cups.timers.now().count())));
        }
        // CUPS's own words stay in the log.
        if (!readings.isEmpty() && readings.last() == QLatin1String("after_data_and_pending") && job == 13)
            QVERIFY2(log.contains(QStringLiteral("Waiting for printer to finish.")), qPrintable(log.lines().join('\n')));
    }

    // A job of the till's own that an earlier output could not withdraw is no cut-off `lp`'s; nor
    // is any listed job while another `lp` of the till is still handing over on the queue: it may
    // be that `lp`'s, not yet named. Either way the look cannot take it.
    void aCutOffLpNeverTakesAJobOfTheTillsOwn() {
        ScriptedCups cups;
        cups.nextJob = 3;
        cups.show({"lookup_held_job"});
        cups.cancelAnswer = "cancel: cancel-job failed: Forbidden";
        QCOMPARE(int(cups.print(SpoolerWait::create()).paper), int(Paper::maybePrinted));
        cups.cancelAnswer.clear();
        cups.jobs = ownedByTheTill(recorded(QStringLiteral("lookup_held")));
        cups.runner.hang(QStringLiteral("lp"));
        LogCapture log;
        const SpoolerVerdict verdict = cups.print(SpoolerWait::create());
        QCOMPARE(int(verdict.paper), int(Paper::notPrinted));
        QCOMPARE(verdict.reason, QStringLiteral("CUPS antwortet nicht"));
        QCOMPARE(cups.runner.requestsOf(QStringLiteral("cancel")).size(), 1); // the first job's only

        // Another output hands a job over on the same queue while the look reads: the held job
        // of the till's user might be that one's.
        ScriptedCups beside;
        beside.jobs = ownedByTheTill(recorded(QStringLiteral("lookup_held")));
        beside.runner.hang(QStringLiteral("lp"));
        std::optional<SpoolerVerdict> cutOff;
        QCoro::Task<> first = keepVerdict(
            beside.spooler.printRaw(QStringLiteral("Bon"), "k", QStringLiteral("/tmp/k.bin"), SpoolerWait::create()), &cutOff);
        beside.timers.advance(7000ms);
        QCoreApplication::processEvents();
        beside.runner.delay(QStringLiteral("lp"), 3000ms);
        std::optional<SpoolerVerdict> handedOver;
        QCoro::Task<> second = keepVerdict(
            beside.spooler.printRaw(QStringLiteral("Bon"), "r", QStringLiteral("/tmp/r.bin"), SpoolerWait::create()),
            &handedOver);
        QVERIFY(beside.runUntil([&cutOff] { return cutOff.has_value(); }));
        QCOMPARE(int(cutOff->paper), int(Paper::maybePrinted));
        QVERIFY(beside.runner.requestsOf(QStringLiteral("cancel")).isEmpty());
        QVERIFY(!handedOver); // its `lp` still runs
        QVERIFY(beside.runUntil([&handedOver] { return handedOver.has_value(); }));
    }

    // A slow reading that the end of the wait cuts off reads nothing: the one before it decides.
    void aReadingCutOffByTheWaitReadsNothing() {
        ScriptedCups cups;
        cups.nextJob = 12;
        cups.show({"stopped"});
        // Readings of 300 ms every 100 ms: the one that starts at 4.8 s is cut off at 5 s.
        cups.runner.delay(QStringLiteral("lpstat"), 300ms);
        const SpoolerVerdict verdict = cups.print(SpoolerWait::create());
        QCOMPARE(int(verdict.paper), int(Paper::notPrinted));
        QCOMPARE(verdict.reason, QStringLiteral("Bon ist nicht bereit: angehalten"));
        QVERIFY2(cups.timers.now() < 5300ms, qPrintable(QString::number(cups.timers.now().count())));
        QCOMPARE(qint64(cups.runner.requestsOf(QStringLiteral("lpstat")).last().limit.count()), qint64(200));
    }

    // `cancel`'s answer decides without a further reading: "already completed" has printed,
    // "already canceled" or "aborted" is what the last reading said, and a job it could not
    // withdraw may still print.
    void cancelAnswers_data() {
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("paper");

        const QByteArray completed = "cancel: cancel-job failed: Job #10 is already completed - can't cancel.";
        const QByteArray canceled = "cancel: cancel-job failed: Job #10 is already canceled - can't cancel.";
        const QByteArray aborted = "cancel: cancel-job failed: Job #10 is already aborted - can't cancel.";
        const QByteArray refused = "cancel: cancel-job failed: Forbidden";
        QTest::newRow("completed while connecting") << "connecting" << completed << int(Paper::printed);
        QTest::newRow("canceled while connecting") << "connecting" << canceled << int(Paper::notPrinted);
        QTest::newRow("aborted while connecting") << "connecting" << aborted << int(Paper::notPrinted);
        QTest::newRow("aborted after the data") << "after_data_and_pending" << aborted << int(Paper::maybePrinted);
        QTest::newRow("refused while connecting") << "connecting" << refused << int(Paper::maybePrinted);
    }

    void cancelAnswers() {
        QFETCH(QString, reading);
        QFETCH(QByteArray, answer);
        QFETCH(int, paper);
        ScriptedCups cups;
        cups.nextJob = reading == QLatin1String("connecting") ? 10 : 13;
        cups.show({reading});
        cups.cancelAnswer = answer;
        QCOMPARE(int(cups.print(SpoolerWait::create()).paper), paper);
        QCOMPARE(cups.runner.requests().last().program, QStringLiteral("cancel")); // nothing read after it
    }

    // A queue that cannot be read while `lp` works: the job is followed to the end of the wait and
    // then decided by `cancel` alone.
    void unreadableQueue_data() {
        QTest::addColumn<bool>("lpstatMissing");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("paper");
        QTest::addColumn<QString>("reason");
        const QByteArray completed = "cancel: cancel-job failed: Job #7 is already completed - can't cancel.";
        const QString missing = QStringLiteral("CUPS-Programme fehlen (lpstat) – bitte cups-client installieren");
        QTest::newRow("lpstat fails, the job completed") << false << completed << int(Paper::printed) << "";
        QTest::newRow("lpstat fails, the job withdrawn")
            << false << QByteArray() << int(Paper::maybePrinted) << "Bon: Druckerstatus nicht lesbar";
        QTest::newRow("lpstat missing, the job completed") << true << completed << int(Paper::printed) << "";
        QTest::newRow("lpstat missing, the job withdrawn") << true << QByteArray() << int(Paper::maybePrinted) << missing;
    }

    void unreadableQueue() {
        QFETCH(bool, lpstatMissing);
        QFETCH(QByteArray, answer);
        QFETCH(int, paper);
        QFETCH(QString, reason);
        ScriptedCups cups;
        cups.cancelAnswer = answer;
        if (lpstatMissing)
            cups.runner.setHandler(QStringLiteral("lpstat"), {});
        else
            cups.runner.respond(QStringLiteral("lpstat"), 1, {}, "lpstat: Forbidden");
        LogCapture log;
        const SpoolerVerdict verdict = cups.print(SpoolerWait::create());
        QCOMPARE(int(verdict.paper), paper);
        QCOMPARE(verdict.reason, reason);
        QVERIFY(cups.timers.now() >= 5000ms);
        QCOMPARE(cups.runner.requestsOf(QStringLiteral("cancel")).size(), 1);
        if (lpstatMissing) // named once, not at every reading
            QCOMPARE(log.lines().filter(QStringLiteral("CUPS client tool missing: lpstat")).size(), 1);
    }

    // The kitchen's and the bar's slip side by side: once the wait is over both are withdrawn,
    // the one still waiting first, so that it cannot start in the moment after the one in front
    // of it has gone and reach the printer unseen.
    void jobsSideBySideAreWithdrawnLatestFirst() {
        ScriptedCups cups;
        cups.nextJob = 13;
        cups.show({"after_data_and_pending"});
        const std::shared_ptr<SpoolerWait> output = SpoolerWait::create();
        std::optional<SpoolerVerdict> kitchen;
        std::optional<SpoolerVerdict> bar;
        QCoro::Task<> kitchenJob = keepVerdict(
            cups.spooler.printRaw(QStringLiteral("Bon"), "k", QStringLiteral("/tmp/k.bin"), output->forJob()), &kitchen);
        QCoro::Task<> barJob =
            keepVerdict(cups.spooler.printRaw(QStringLiteral("Bon"), "b", QStringLiteral("/tmp/b.bin"), output->forJob()), &bar);
        QVERIFY(cups.runUntil([&kitchen, &bar] { return kitchen && bar; }));
        QCOMPARE(int(kitchen->paper), int(Paper::maybePrinted));
        QCOMPARE(int(bar->paper), int(Paper::notPrinted));
        QCOMPARE(bar->reason, QStringLiteral("Bon ist nicht bereit: belegt"));
        const QList<ProcessRequest> cancels = cups.runner.requestsOf(QStringLiteral("cancel"));
        QCOMPARE(cancels.size(), 2);
        QCOMPARE(cancels.at(0).arguments, QStringList{"14"});
        QCOMPARE(cancels.at(1).arguments, QStringList{"13"});
        QVERIFY2(cups.timers.now() < 5300ms, qPrintable(QString::number(cups.timers.now().count())));
    }

    // "Bon drucken" with the drawer kick on a printer still busy with the kick itself: the kick
    // is followed through the whole 5-s wait, and the receipt goes to `lp` all the same, once the
    // kick is handed over; both are followed side by side and withdrawn together, the receipt
    // (waiting behind the kick) first.
    void aKickFollowedToTheEndStillLetsTheReceiptGo() {
        ScriptedCups cups;
        cups.nextJob = 13;
        cups.show({"after_data_and_pending"});
        PrintingStation station;
        const PrintOutput output(station.printing());
        PrintInOrder documents(output);
        std::optional<SpoolerVerdict> kick;
        std::optional<SpoolerVerdict> receipt;
        bool done = false;
        auto tap = [](PrintInOrder *documents, ScriptedCups *cups, std::optional<SpoolerVerdict> *kick,
                      std::optional<SpoolerVerdict> *receipt, bool *done) -> QCoro::Task<> {
            QCoro::Task<> kicking = documents->start([cups, kick](PrintOutput job) {
                return printDocument(cups, QStringLiteral("/tmp/kick.bin"), std::move(job), kick);
            });
            co_await std::move(kicking);
            QCoro::Task<> printing = documents->start([cups, receipt](PrintOutput job) {
                return printDocument(cups, QStringLiteral("/tmp/receipt.bin"), std::move(job), receipt);
            });
            co_await std::move(printing);
            QCoro::Task<> finishing = documents->finish();
            co_await std::move(finishing);
            *done = true;
        };
        QCoro::Task<> tapping = tap(&documents, &cups, &kick, &receipt, &done);
        QVERIFY(cups.runUntil([&done] { return done; }));
        QVERIFY(kick && receipt);
        const QList<ProcessRequest> handedOver = cups.runner.requestsOf(QStringLiteral("lp"));
        QCOMPARE(handedOver.size(), 2);
        QCOMPARE(handedOver.at(0).arguments.last(), QStringLiteral("/tmp/kick.bin"));
        QCOMPARE(handedOver.at(1).arguments.last(), QStringLiteral("/tmp/receipt.bin"));
        QCOMPARE(int(kick->paper), int(Paper::maybePrinted)); // its data reached the printer
        QCOMPARE(int(receipt->paper), int(Paper::notPrinted));
        QCOMPARE(receipt->reason, QStringLiteral("Bon ist nicht bereit: belegt"));
        const QList<ProcessRequest> cancels = cups.runner.requestsOf(QStringLiteral("cancel"));
        QCOMPARE(cancels.size(), 2);
        QCOMPARE(cancels.at(0).arguments, QStringList{"14"});
        QCOMPARE(cancels.at(1).arguments, QStringList{"13"});
        // One 5-s follow for both.
        QVERIFY2(cups.timers.now() < 5300ms, qPrintable(QString::number(cups.timers.now().count())));
    }

    // The jobs of one output wait once: once its wait is over, a further job on a queue that was
    // not ready is not handed over at all and is told as not printed, with the queue's reason.
    void oneOutputWaitsOnce() {
        ScriptedCups cups;
        cups.nextJob = 12;
        cups.show({"stopped"});
        const std::shared_ptr<SpoolerWait> output = SpoolerWait::create();
        QCOMPARE(int(cups.print(output->forJob()).paper), int(Paper::notPrinted));
        const SpoolerVerdict second = cups.print(output->forJob());
        QCOMPARE(int(second.paper), int(Paper::notPrinted));
        QCOMPARE(second.reason, QStringLiteral("Bon ist nicht bereit: angehalten"));
        QCOMPARE(cups.runner.requestsOf(QStringLiteral("lp")).size(), 1);
        QVERIFY2(cups.timers.now() < 5300ms, qPrintable(QString::number(cups.timers.now().count())));
    }

    // A frozen cupsd: each tool hangs. The output ends within its bound (one `lp` limit, the
    // 5-s wait, one `cancel` limit: 18 s), whatever it holds: its first job was perhaps left in
    // the queue by the killed `lp`, the rest are not tried.
    void hangingToolsKeepTheBound_data() {
        QTest::addColumn<QString>("hanging");
        QTest::addColumn<int>("firstPaper");
        QTest::addColumn<int>("lpCalls");
        // The queue read after the killed `lp` holds no job of the till's: it never reached CUPS.
        QTest::newRow("lp hangs") << "lp" << int(Paper::notPrinted) << 1;
        // A frozen cupsd: the queue cannot be read either.
        QTest::newRow("lp and lpstat hang") << "lp lpstat" << int(Paper::maybePrinted) << 1;
        QTest::newRow("lpstat hangs") << "lpstat" << int(Paper::maybePrinted) << 1;
        QTest::newRow("lpstat and cancel hang") << "lpstat cancel" << int(Paper::maybePrinted) << 1;
    }

    void hangingToolsKeepTheBound() {
        QFETCH(QString, hanging);
        QFETCH(int, firstPaper);
        QFETCH(int, lpCalls);
        ScriptedCups cups;
        cups.show({"connecting"});
        for (const QString &tool : hanging.split(QLatin1Char(' ')))
            cups.runner.hang(tool);
        // The drawer kick, the kitchen and bar slips and the receipt of one payment.
        const std::shared_ptr<SpoolerWait> output = SpoolerWait::create();
        QList<SpoolerVerdict> verdicts;
        for (int job = 0; job < 4; ++job)
            verdicts.append(cups.print(output->forJob()));
        QVERIFY2(cups.timers.now() <= 18000ms + 100ms, qPrintable(QString::number(cups.timers.now().count())));
        QCOMPARE(int(verdicts.first().paper), firstPaper);
        for (int job = 1; job < 4; ++job) {
            QCOMPARE(int(verdicts[job].paper), int(Paper::notPrinted));
            QCOMPARE(verdicts[job].reason, QStringLiteral("CUPS antwortet nicht"));
        }
        QCOMPARE(cups.runner.requestsOf(QStringLiteral("lp")).size(), lpCalls);
        for (const ProcessRequest &request : cups.runner.requests())
            QVERIFY2(request.limit > 0ms && request.limit <= 8000ms, qPrintable(request.program));
    }

    // `lp` that will not take the job says why, in staff's words.
    void lpRefusals_data() {
        QTest::addColumn<bool>("lpMissing");
        QTest::addColumn<QByteArray>("scheduler");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cupsd stopped") << false << QByteArray("scheduler is not running\n") << "CUPS läuft nicht";
        QTest::newRow("no such queue") << false << QByteArray("scheduler is running\n") << "Bon ist in CUPS nicht eingerichtet";
        QTest::newRow("lp missing") << true << QByteArray() << "CUPS-Programme fehlen (lp) – bitte cups-client installieren";
    }

    void lpRefusals() {
        QFETCH(bool, lpMissing);
        QFETCH(QByteArray, scheduler);
        QFETCH(QString, reason);
        ScriptedCups cups;
        cups.schedulerAnswer = scheduler;
        if (lpMissing)
            cups.runner.setHandler(QStringLiteral("lp"), {});
        else
            cups.runner.respond(QStringLiteral("lp"), 1, {}, "lp: Error - The printer or class does not exist.");
        LogCapture log;
        const SpoolerVerdict verdict = cups.print(SpoolerWait::create());
        QCOMPARE(int(verdict.paper), int(Paper::notPrinted));
        QCOMPARE(verdict.reason, reason);
        QVERIFY(cups.runner.requestsOf(QStringLiteral("cancel")).isEmpty());
        if (!lpMissing)
            QVERIFY(log.contains(QStringLiteral("lp failed: lp: Error - The printer or class does not exist.")));
    }

    // Staff read the reason on the receipt's own road; a receipt the printer may hold names it.
    void receiptToastSaysWhy() {
        ReceiptResult result;
        result.printed = false;
        result.printer = ReceiptPrinterKindUsed::usb;
        result.printerName = QStringLiteral("KassenDrucker");
        result.reason = QStringLiteral("CUPS läuft nicht");
        QCOMPARE(receiptResultText(result, ReceiptWording::checkout), QStringLiteral("USB Druckfehler: CUPS läuft nicht"));
        QCOMPARE(receiptResultText(result, ReceiptWording::marked), QStringLiteral("❌ USB Druckfehler: CUPS läuft nicht"));
        result.maybePrinted = true;
        QCOMPARE(receiptResultText(result, ReceiptWording::checkout),
                 QStringLiteral("KassenDrucker hat den Bon vielleicht schon – bitte am Drucker prüfen, bevor Sie erneut drucken"));
    }
};

} // namespace tst_cups_raw_spooler

QTEST_GUILESS_MAIN(tst_cups_raw_spooler::TestCupsRawSpooler)
#include "tst_cups_raw_spooler.moc"
