/*
 * Checks how the record kept for an address decides two things: whether a job may try the printer,
 * and how long it may wait. Each test builds its own cache on a FakeClock, records a result with
 * markAvailability, moves the clock and asks shouldAttemptPrint or effectiveTimeout. Time passes
 * only when a test advances the clock, so the 20 s and 10 min edges are hit exactly and without
 * waiting. The two _data functions feed rows to the test of the same name.
 */
#include "core/services/printer_availability_cache.h"
#include "fake_clock.h"

#include <QTest>

namespace tst_printer_availability {

using namespace std::chrono_literals;

PrinterEndpoint at(const QString &host, int port = 9100) { return PrinterEndpoint::tcp(host, port); }

// The per-address memory of the network print jobs, on an injected clock.
class TestPrinterAvailability : public QObject {
    Q_OBJECT
private slots:
    void failureWindow_data() {
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<bool>("attempt");
        QTest::newRow("5 s") << qint64(5000) << false;
        // The edge belongs to the window: at 20000 ms the job is still held back, one millisecond
        // later it may try.
        QTest::newRow("exactly 20 s") << qint64(20000) << false;
        QTest::newRow("just past 20 s") << qint64(20001) << true;
        QTest::newRow("21 s") << qint64(21000) << true;
        // An hour backwards gives a negative age, which counts as inside the window, so the
        // printer stays blocked.
        QTest::newRow("clock set back") << qint64(-3600000) << false;
    }
    void failureWindow() {
        QFETCH(qint64, ageMs);
        FakeClock clock;
        PrinterAvailabilityCache cache(clock);
        QVERIFY(cache.shouldAttemptPrint(at(QStringLiteral("192.168.1.50"))));
        cache.markAvailability(at(QStringLiteral("192.168.1.50")), false);
        clock.advanceMs(ageMs);
        QTEST(cache.shouldAttemptPrint(at(QStringLiteral("192.168.1.50"))), "attempt");
        // Another printer is not affected; the host is the text as configured.
        QVERIFY(cache.shouldAttemptPrint(at(QStringLiteral("192.168.1.51"))));
        // The same IPv4 address in numbers but a different text, so the failure above does not
        // apply to it.
        QVERIFY(cache.shouldAttemptPrint(at(QStringLiteral("192.168.001.050"))));
    }

    // One print server, a port per printer: each printer keeps its own record. ePOS-Print
    // ignores the port, so there the host is the printer.
    void eachPrinterHasItsOwnRecord() {
        FakeClock clock;
        PrinterAvailabilityCache cache(clock);
        cache.markAvailability(at(QStringLiteral("10.0.0.9"), 9101), false);
        cache.markAvailability(at(QStringLiteral("10.0.0.9"), 9102), true);
        QVERIFY(!cache.shouldAttemptPrint(at(QStringLiteral("10.0.0.9"), 9101)));
        QVERIFY(cache.shouldAttemptPrint(at(QStringLiteral("10.0.0.9"), 9102)));
        // Port 9100 was never marked, and an address without a record may be tried.
        QVERIFY(cache.shouldAttemptPrint(at(QStringLiteral("10.0.0.9"), 9100)));
        QCOMPARE(cache.effectiveTimeout(at(QStringLiteral("10.0.0.9"), 9102)), 2000ms);
        // A failure alone gives no short limit: 9101 has no success stamp and gets the same 8000
        // ms as an unknown printer.
        QCOMPARE(cache.effectiveTimeout(at(QStringLiteral("10.0.0.9"), 9101)), 8000ms);

        cache.markAvailability(PrinterEndpoint::eposPrint(QStringLiteral("10.0.0.9")), false);
        QVERIFY(!cache.shouldAttemptPrint(PrinterEndpoint::eposPrint(QStringLiteral("10.0.0.9"))));
        QVERIFY(cache.shouldAttemptPrint(at(QStringLiteral("10.0.0.9"), 9102)));
    }

    void aLaterSuccessDoesNotEndTheWindow() {
        FakeClock clock;
        PrinterAvailabilityCache cache(clock);
        cache.markAvailability(at(QStringLiteral("kasse")), false);
        clock.advanceSeconds(3);
        cache.markAvailability(at(QStringLiteral("kasse")), true); // a job that was already running
        clock.advanceSeconds(10);
        // 3 + 10 = 13 s after the failure, so still within 20 s; the success at 3 s changes only
        // the timeout.
        QVERIFY(!cache.shouldAttemptPrint(at(QStringLiteral("kasse"))));
        QCOMPARE(cache.effectiveTimeout(at(QStringLiteral("kasse"))), 2000ms);
    }

    void timeoutFollowsTheLastSuccess_data() {
        QTest::addColumn<qint64>("ageSeconds");
        QTest::addColumn<qint64>("timeoutMs");
        QTest::newRow("just printed") << qint64(0) << qint64(2000);
        QTest::newRow("9 minutes") << qint64(540) << qint64(2000);
        QTest::newRow("599 s") << qint64(599) << qint64(2000);
        // Here the edge lies outside: 599 s still gives 2000 ms, 600 s already 8000 ms.
        QTest::newRow("exactly 10 minutes") << qint64(600) << qint64(8000);
        QTest::newRow("an hour") << qint64(3600) << qint64(8000);
        QTest::newRow("clock set back") << qint64(-600) << qint64(2000);
    }
    void timeoutFollowsTheLastSuccess() {
        QFETCH(qint64, ageSeconds);
        FakeClock clock;
        PrinterAvailabilityCache cache(clock);
        QCOMPARE(cache.effectiveTimeout(at(QStringLiteral("10.0.0.7"))), 8000ms);
        cache.markAvailability(at(QStringLiteral("10.0.0.7")), true);
        clock.advanceSeconds(ageSeconds);
        QTEST(qint64(cache.effectiveTimeout(at(QStringLiteral("10.0.0.7"))).count()), "timeoutMs");
        // A failure keeps the success stamp.
        cache.markAvailability(at(QStringLiteral("10.0.0.7")), false);
        QTEST(qint64(cache.effectiveTimeout(at(QStringLiteral("10.0.0.7"))).count()), "timeoutMs");
    }
};

} // namespace tst_printer_availability

QTEST_GUILESS_MAIN(tst_printer_availability::TestPrinterAvailability)
#include "tst_printer_availability.moc"
