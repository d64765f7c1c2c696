#include "core/services/printer_availability_cache.h"
#include "fake_clock.h"

#include <QTest>

namespace tst_printer_availability {

using namespace std::chrono_literals;

// The per-address memory of the network print jobs, on an injected clock.
class TestPrinterAvailability : public QObject {
    Q_OBJECT
private slots:
    void failureWindow_data() {
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<bool>("attempt");
        QTest::newRow("5 s") << qint64(5000) << false;
        QTest::newRow("exactly 20 s") << qint64(20000) << false;
        QTest::newRow("just past 20 s") << qint64(20001) << true;
        QTest::newRow("21 s") << qint64(21000) << true;
        QTest::newRow("clock set back") << qint64(-3600000) << false;
    }
    void failureWindow() {
        QFETCH(qint64, ageMs);
        FakeClock clock;
        PrinterAvailabilityCache cache(clock);
        QVERIFY(cache.shouldAttemptPrint(QStringLiteral("192.168.1.50")));
        cache.markAvailability(QStringLiteral("192.168.1.50"), false);
        clock.advanceMs(ageMs);
        QTEST(cache.shouldAttemptPrint(QStringLiteral("192.168.1.50")), "attempt");
        // Another address is not affected; the key is the text as configured.
        QVERIFY(cache.shouldAttemptPrint(QStringLiteral("192.168.1.51")));
        QVERIFY(cache.shouldAttemptPrint(QStringLiteral("192.168.001.050")));
    }

    void aLaterSuccessDoesNotEndTheWindow() {
        FakeClock clock;
        PrinterAvailabilityCache cache(clock);
        cache.markAvailability(QStringLiteral("kasse"), false);
        clock.advanceSeconds(3);
        cache.markAvailability(QStringLiteral("kasse"), true); // a job that was already running
        clock.advanceSeconds(10);
        QVERIFY(!cache.shouldAttemptPrint(QStringLiteral("kasse")));
        QCOMPARE(cache.effectiveTimeout(QStringLiteral("kasse")), 2000ms);
    }

    void timeoutFollowsTheLastSuccess_data() {
        QTest::addColumn<qint64>("ageSeconds");
        QTest::addColumn<qint64>("timeoutMs");
        QTest::newRow("just printed") << qint64(0) << qint64(2000);
        QTest::newRow("9 minutes") << qint64(540) << qint64(2000);
        QTest::newRow("599 s") << qint64(599) << qint64(2000);
        QTest::newRow("exactly 10 minutes") << qint64(600) << qint64(8000);
        QTest::newRow("an hour") << qint64(3600) << qint64(8000);
        QTest::newRow("clock set back") << qint64(-600) << qint64(2000);
    }
    void timeoutFollowsTheLastSuccess() {
        QFETCH(qint64, ageSeconds);
        FakeClock clock;
        PrinterAvailabilityCache cache(clock);
        QCOMPARE(cache.effectiveTimeout(QStringLiteral("10.0.0.7")), 8000ms);
        cache.markAvailability(QStringLiteral("10.0.0.7"), true);
        clock.advanceSeconds(ageSeconds);
        QTEST(qint64(cache.effectiveTimeout(QStringLiteral("10.0.0.7")).count()), "timeoutMs");
        // A failure keeps the success stamp.
        cache.markAvailability(QStringLiteral("10.0.0.7"), false);
        QTEST(qint64(cache.effectiveTimeout(QStringLiteral("10.0.0.7")).count()), "timeoutMs");
    }
};

} // namespace tst_printer_availability

QTEST_GUILESS_MAIN(tst_printer_availability::TestPrinterAvailability)
#include "tst_printer_availability.moc"
