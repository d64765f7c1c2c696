#include "core/services/document_printing.h"
#include "core/services/printing/cups_raw_spooler.h"
#include "core/utils/log.h"
#include "fake_process_runner.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QTest>

namespace tst_cups_raw_spooler {

using namespace std::chrono_literals;

// What `lpstat -l -o Bon` prints while job 7 waits, as cups-client 2.4 prints it.
const QByteArray stoppedJob = "Bon-7                   root              1024   Thu Dec 17 14:56:25 2026\n"
                              "\tAlerts: none\n"
                              "\tqueued for Bon\n";
const QByteArray unreachableJob = "Bon-7                   root              1024   Thu Dec 17 14:56:25 2026\n"
                                  "\tStatus: The printer may not exist or is unavailable at this time.\n"
                                  "\tAlerts: job-printing\n"
                                  "\tqueued for Bon\n";
// What `lpstat -l -p Bon` prints.
const QByteArray stoppedQueue = "printer Bon disabled since Thu Dec 17 14:56:25 2026 -\n"
                                "\tPaused\n"
                                "\tForm mounted:\n"
                                "\tAlerts: paused\n";
const QByteArray printingQueue = "printer Bon now printing Bon-7.  enabled since Thu Dec 17 14:56:25 2026\n"
                                 "\tThe printer may not exist or is unavailable at this time.\n"
                                 "\tAlerts: none\n";
const QByteArray paperlessQueue = "printer Bon now printing Bon-7.  enabled since Thu Dec 17 14:56:25 2026\n"
                                  "\tMedia empty\n"
                                  "\tAlerts: media-empty-error\n";

// A CUPS queue as the client tools see it: `lp` queues job 7; `lpstat` lists it until it has
// printed (after `readingsUntilPrinted` readings; never when negative). `cancel` withdraws it, or,
// when `printsAtCancel`, finds it just printed and refuses.
struct ScriptedCups {
    FakeProcessRunner runner;
    int readings = 0;
    bool ended = false;

    ScriptedCups(QByteArray jobListing, int readingsUntilPrinted, QByteArray queueListing, bool printsAtCancel = false) {
        runner.setHandler(QStringLiteral("lp"), [this](const ProcessRequest &) {
            readings = 0;
            ended = false;
            return processResult(0, "request id is Bon-7 (1 file(s))\n");
        });
        runner.setHandler(QStringLiteral("lpstat"), [this, jobListing, readingsUntilPrinted, queueListing](const ProcessRequest &request) {
            if (request.arguments.contains(QStringLiteral("-pBon")))
                return processResult(0, queueListing);
            ++readings;
            ended = ended || (readingsUntilPrinted >= 0 && readings > readingsUntilPrinted);
            return processResult(0, ended ? QByteArray() : jobListing);
        });
        runner.setHandler(QStringLiteral("cancel"), [this, printsAtCancel](const ProcessRequest &) {
            ended = true;
            return printsAtCancel ? processResult(1, {}, "cancel: cancel-job failed: Job #7 is already completed - can't cancel.")
                                  : processResult(0);
        });
    }

    CupsRawSpooler spooler() {
        CupsRawSpooler spooler(runner);
        spooler.setPollInterval(20ms);
        return spooler;
    }
};

bool printRaw(CupsRawSpooler &spooler, const std::shared_ptr<SpoolerWait> &wait) {
    return await(spooler.printRaw(QStringLiteral("Bon"), "x", QStringLiteral("/tmp/kelvarion_print_1_abc.bin"), wait));
}

class TestCupsRawSpooler : public QObject {
    Q_OBJECT
private slots:
    void handsTheJobFileToLp() {
        FakeProcessRunner runner;
        runner.respond(QStringLiteral("lp"), 0, "request id is Theke-12 (1 file(s))");
        runner.respond(QStringLiteral("lpstat"), 0, {});
        CupsRawSpooler spooler(runner);
        const QString name = QStringLiteral("-o;Theke'\"");
        QVERIFY(await(spooler.printRaw(name, "x", QStringLiteral("/tmp/kelvarion_print_1_abc.bin"), nullptr)));
        QCOMPARE(runner.requestsOf(QStringLiteral("lp")).size(), 1);
        QCOMPARE(runner.requestsOf(QStringLiteral("lp")).first().arguments,
                 QStringList({"-d", name, "-o", "raw", "/tmp/kelvarion_print_1_abc.bin"}));
        // The queue is read with its name in the option's own argument.
        QCOMPARE(runner.requestsOf(QStringLiteral("lpstat")).first().arguments, QStringList({"-l", "-o" + name}));
    }

    void followsTheJob_data() {
        QTest::addColumn<QByteArray>("jobListing");
        QTest::addColumn<int>("readingsUntilPrinted");
        QTest::addColumn<QByteArray>("queueListing");
        QTest::addColumn<bool>("printsAtCancel");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<bool>("withdrawn");
        QTest::addColumn<QString>("notReady");
        QTest::addColumn<QString>("cupsWords");

        QTest::newRow("completed") << stoppedJob << 2 << QByteArray() << false << true << false << QString() << QString();
        QTest::newRow("pending on a stopped queue")
            << stoppedJob << -1 << stoppedQueue << false << false << true
            << QStringLiteral("Bon ist nicht bereit: angehalten") << QStringLiteral("Paused");
        QTest::newRow("processing on an unreachable printer")
            << unreachableJob << -1 << printingQueue << false << false << true
            << QStringLiteral("Bon ist nicht bereit: nicht erreichbar")
            << QStringLiteral("The printer may not exist or is unavailable at this time.");
        QTest::newRow("out of paper") << unreachableJob << -1 << paperlessQueue << false << false << true
                                      << QStringLiteral("Bon ist nicht bereit: kein Papier")
                                      << QStringLiteral("media-empty-error");
        // Printed between the last reading and the withdrawal: cancel refuses, the queue is empty.
        QTest::newRow("printed just before the withdrawal")
            << stoppedJob << -1 << stoppedQueue << true << true << false << QString() << QString();
    }

    void followsTheJob() {
        QFETCH(QByteArray, jobListing);
        QFETCH(int, readingsUntilPrinted);
        QFETCH(QByteArray, queueListing);
        QFETCH(bool, printsAtCancel);
        QFETCH(bool, printed);
        QFETCH(bool, withdrawn);
        QFETCH(QString, notReady);
        QFETCH(QString, cupsWords);
        ScriptedCups cups(jobListing, readingsUntilPrinted, queueListing, printsAtCancel);
        CupsRawSpooler spooler = cups.spooler();
        const auto wait = SpoolerWait::create(300ms);
        LogCapture log;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(printRaw(spooler, wait), printed);
        QVERIFY2(clock.elapsed() < 2000, "the follow-up keeps to its wait");
        const QList<ProcessRequest> cancels = cups.runner.requestsOf(QStringLiteral("cancel"));
        QCOMPARE(cancels.size(), withdrawn || printsAtCancel ? 1 : 0);
        if (!cancels.isEmpty()) // the job by its number alone: no queue name can become an option
            QCOMPARE(cancels.first().arguments, QStringList({"7"}));
        QCOMPARE(wait->notReady(), notReady);
        if (!cupsWords.isEmpty()) // CUPS's own words are logged, never shown
            QVERIFY2(log.contains(cupsWords), qPrintable(log.lines().join('\n')));
        if (withdrawn)
            QVERIFY(log.contains(QStringLiteral("CUPS job Bon-7 withdrawn")));
    }

    // The jobs of one output wait once: the second job of a stopped queue gets what the first
    // left of the output's time, not a wait of its own.
    void oneOutputWaitsOnce() {
        ScriptedCups cups(stoppedJob, -1, stoppedQueue);
        CupsRawSpooler spooler = cups.spooler();
        const auto wait = SpoolerWait::create(400ms);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!printRaw(spooler, wait));
        QVERIFY(!printRaw(spooler, wait));
        QVERIFY2(clock.elapsed() < 700, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(cups.runner.requestsOf(QStringLiteral("cancel")).size(), 2);
    }

    void failuresAreFalse() {
        FakeProcessRunner runner;
        runner.respond(QStringLiteral("lp"), 1, {}, "lp: The printer or class does not exist.");
        CupsRawSpooler spooler(runner);
        LogCapture log;
        QVERIFY(!await(spooler.printRaw(QStringLiteral("Alt"), "x", QStringLiteral("/tmp/j.bin"), nullptr)));
        QVERIFY(log.lines().contains("[UsbPrinter] ❌ lp failed: lp: The printer or class does not exist."));
        QVERIFY(runner.requestsOf(QStringLiteral("lpstat")).isEmpty());
    }

    // Without the client tools the log names them; a job that cannot be followed is withdrawn.
    void missingToolsAreNamed() {
        FakeProcessRunner none;
        CupsRawSpooler without(none);
        LogCapture log;
        QVERIFY(!await(without.printRaw(QStringLiteral("Alt"), "x", QStringLiteral("/tmp/j.bin"), nullptr)));
        QVERIFY2(log.contains(QStringLiteral("CUPS client tool missing: lp could not be started")),
                 qPrintable(log.lines().join('\n')));
        QVERIFY(log.contains(QStringLiteral("lp, lpstat and cancel")));

        FakeProcessRunner noLpstat;
        noLpstat.respond(QStringLiteral("lp"), 0, "request id is Alt-3 (1 file(s))\n");
        noLpstat.respond(QStringLiteral("cancel"), 0, {});
        CupsRawSpooler unfollowed(noLpstat);
        log.clear();
        QVERIFY(!await(unfollowed.printRaw(QStringLiteral("Alt"), "x", QStringLiteral("/tmp/j.bin"), nullptr)));
        QVERIFY(log.contains(QStringLiteral("CUPS client tool missing: lpstat could not be started")));
        QCOMPARE(noLpstat.requestsOf(QStringLiteral("cancel")).size(), 1);
    }

    // Staff read the reason on the receipt's own failure road.
    void receiptToastSaysWhy() {
        ReceiptResult result;
        result.printed = false;
        result.printer = ReceiptPrinterKindUsed::usb;
        result.notReady = QStringLiteral("Bon ist nicht bereit: angehalten");
        QCOMPARE(receiptResultText(result, ReceiptWording::checkout),
                 QStringLiteral("USB Druckfehler: Bon ist nicht bereit: angehalten"));
        QCOMPARE(receiptResultText(result, ReceiptWording::marked),
                 QStringLiteral("❌ USB Druckfehler: Bon ist nicht bereit: angehalten"));
    }
};

} // namespace tst_cups_raw_spooler

QTEST_GUILESS_MAIN(tst_cups_raw_spooler::TestCupsRawSpooler)
#include "tst_cups_raw_spooler.moc"
