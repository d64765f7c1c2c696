#include "core/services/printing/cups_raw_spooler.h"
#include "core/utils/log.h"
#include "fake_process_runner.h"
#include "test_env.h"

#include <QTest>

namespace tst_cups_raw_spooler {

class TestCupsRawSpooler : public QObject {
    Q_OBJECT
private slots:
    void handsTheJobFileToLp() {
        FakeProcessRunner runner;
        runner.respond(QStringLiteral("lp"), 0, "request id is Theke-12 (1 file(s))");
        CupsRawSpooler spooler(runner);
        const QString name = QStringLiteral("-o;Theke'\"");
        QVERIFY(await(spooler.printRaw(name, "x", QStringLiteral("/tmp/kelvarion_print_1_abc.bin"))));
        QCOMPARE(runner.requests().size(), 1);
        QCOMPARE(runner.requests().first().arguments,
                 QStringList({"-d", name, "-o", "raw", "/tmp/kelvarion_print_1_abc.bin"}));
    }

    void failuresAreFalse() {
        FakeProcessRunner runner;
        runner.respond(QStringLiteral("lp"), 1, {}, "lp: The printer or class does not exist.");
        CupsRawSpooler spooler(runner);
        LogCapture log;
        QVERIFY(!await(spooler.printRaw(QStringLiteral("Alt"), "x", QStringLiteral("/tmp/j.bin"))));
        QVERIFY(log.lines().contains("[UsbPrinter] ❌ lp failed: lp: The printer or class does not exist."));

        FakeProcessRunner missing; // no lp installed
        CupsRawSpooler without(missing);
        QVERIFY(!await(without.printRaw(QStringLiteral("Alt"), "x", QStringLiteral("/tmp/j.bin"))));
    }
};

} // namespace tst_cups_raw_spooler

QTEST_GUILESS_MAIN(tst_cups_raw_spooler::TestCupsRawSpooler)
#include "tst_cups_raw_spooler.moc"
