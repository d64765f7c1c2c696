/*
 * Sends print jobs over real loopback TCP connections to a fake printer and checks the bytes that
 * arrive, the log lines, the time-outs and the skipping of a printer that just failed. Before each
 * test, init builds a new clock, printing state and listening printer, so no remembered success or
 * failure carries over. The services a test makes from one NetworkPrinting share its memory of
 * which endpoints worked. The fake clock moves the windows of that memory, while settle delays and
 * socket time-outs pass in real time.
 */
#include "core/services/network_printing.h"
#include "core/services/printer_service.h"
#include "core/services/printer_service_io.h"
#include "core/services/printing/cp858_encoder.h"
#include "core/services/printing/escpos_commands.h"
#include "core/services/printing/escpos_generator.h"
#include "core/utils/log.h"
#include "fake_clock.h"
#include "fake_printer.h"
#include "test_env.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>

namespace tst_printer_tcp_transport {

using namespace std::chrono_literals;

namespace {

// Reaches the transport that the layouts use.
class JobSender : public PrinterService {
public:
    using PrinterService::PrinterService;
    // Hands out the task without waiting for it, so a test can destroy the service while the job
    // is still pending; send blocks until the same task is done.
    QCoro::Task<bool> start(const QByteArray &bytes) { return _sendToPrinter(bytes); }
    bool send(const QByteArray &bytes) { return await(start(bytes)); }
};

// The umlaut and the euro sign give bytes outside ASCII, so a transport that treated the job as
// text would fail the byte comparison.
QByteArray sampleJob() {
    EscPosGenerator generator;
    QByteArray job = generator.reset() + EscPosCommands::selectCodeTablePc858();
    job += generator.text(encodeTextWithEuro(QStringLiteral("Tisch: Stüberl 3")), {EscPosAlign::left, true, 2, 2});
    job += generator.text(encodeTextWithEuro(QStringLiteral("1x Apfelstrudel € 6,50")));
    job += generator.cut();
    return job;
}

// Port 0 lets the system pick a free port. A connection to the returned number is refused only as
// long as no other process takes it in the meantime.
quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort(); // closed again when probe goes
}

} // namespace

class TestPrinterTcpTransport : public QObject {
    Q_OBJECT
private slots:
    void init() {
        clock = std::make_unique<FakeClock>();
        printing = std::make_unique<NetworkPrinting>(*clock);
        // Every successful send waits this long before closing, so a short delay keeps the tests
        // quick.
        printing->transport().tcpSettleDelay = 20ms;
        printer = std::make_unique<FakePrinter>();
        port = printer->start();
        QVERIFY(port != 0);
    }
    void cleanup() {
        // The NetworkPrinting must go before the next init, which replaces the clock first;
        // otherwise the old object would outlive the clock it was given.
        printer.reset();
        printing.reset();
    }

    void theFakePrinterReceivesTheExactJob() {
        LogCapture log;
        const QByteArray job = sampleJob();
        QVERIFY(job.startsWith(QByteArray::fromHex("1B401B7413")));
        JobSender service(*printing, QStringLiteral("127.0.0.1"), port);
        QCOMPARE(service.profile().columns, 48);
        QVERIFY(service.send(job));
        // The send can finish before the fake printer has seen the close, so this keeps the event
        // loop running until it has.
        QTRY_COMPARE(printer->closedConnections(), 1);
        QCOMPARE(printer->jobs().size(), 1);
        QCOMPARE(printer->jobs().first().toHex(' '), job.toHex(' '));
        // Comparing the whole list also catches extra lines. 8 s is the time-out for a printer
        // with no recent success.
        QCOMPARE(log.lines(), (QStringList{
            QStringLiteral("[PrinterService] 📱 Native: Connecting to printer at 127.0.0.1:%1").arg(port),
            QStringLiteral("[PrinterService] ⏱️ Timeout: 8s"),
            QStringLiteral("[PrinterService] ✅ Connected, sending %1 bytes").arg(job.size()),
            QStringLiteral("[PrinterService] ✅ Print data sent successfully via TCP")}));
    }

    void theConnectionStaysOpenUntilThePrinterHadItsTime() {
        printing->transport().tcpSettleDelay = 300ms;
        JobSender service(*printing, QStringLiteral("127.0.0.1"), port);
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(service.send(QByteArray()));
        QVERIFY(elapsed.elapsed() >= 280); // a coarse timer may fire 5 % early
        // An empty job still connects and closes.
        QTRY_COMPARE(printer->closedConnections(), 1);
        QCOMPARE(printer->jobs(), QList<QByteArray>{QByteArray()});
    }

    void aRefusedConnectionFails() {
        LogCapture log;
        QVERIFY(!await(sendToPrinterViaTcp(QStringLiteral("127.0.0.1"), closedPort(), sampleJob(), 2s)));
        QVERIFY(log.contains(QStringLiteral("[PrinterService] ❌ Socket error: Connection refused")));
        QVERIFY(log.contains(QStringLiteral("[PrinterService] 💡 Connection refused - Drucker offline oder falsche IP/Port")));
        // 70000 is above 65535 and cut to 16 bits would become 4464, a valid port. The number must
        // therefore reach the range check uncut.
        QVERIFY(!await(sendToPrinterViaTcp(QStringLiteral("127.0.0.1"), 70000, sampleJob(), 2s)));
        QVERIFY(log.contains(QStringLiteral("[PrinterService] ❌ Unexpected error: invalid port 70000")));
    }

    // A print server with one address and a port per printer: the kitchen's failure opens the
    // window of the kitchen alone; the bar on the next port prints at once.
    void aFailureSkipsThatPrinterForTwentySeconds() {
        LogCapture log;
        JobSender kitchen(*printing, QStringLiteral("127.0.0.1"), closedPort());
        JobSender bar(*printing, QStringLiteral("127.0.0.1"), port);
        QVERIFY(!kitchen.send(sampleJob()));
        QVERIFY(bar.send(sampleJob()));
        QCOMPARE(printer->jobs().size(), 1);

        clock->advanceSeconds(5);
        log.clear();
        QVERIFY(!kitchen.send(sampleJob()));
        // A single log line shows that no connection was attempted: a real attempt would log the
        // connecting line first.
        QCOMPARE(log.lines(), QStringList{QStringLiteral("[PrinterService] ⚠️ Skipping print - recent failure cached")});

        clock->advanceSeconds(15); // exactly 20 s after the failure; the skip above stamped nothing
        log.clear();
        QVERIFY(!kitchen.send(sampleJob()));
        QCOMPARE(log.lines(), QStringList{QStringLiteral("[PrinterService] ⚠️ Skipping print - recent failure cached")});

        // Now 20.001 s after the failure. The window includes its 20 s end, so this millisecond is
        // what reopens the printer.
        clock->advanceMs(1);
        log.clear();
        QVERIFY(!kitchen.send(sampleJob())); // tried again, and refused again
        QVERIFY(log.contains(QStringLiteral("[PrinterService] 💡 Connection refused - Drucker offline oder falsche IP/Port")));
    }

    // A printer that accepts the connection and never reads: the job fails within its time-out
    // plus the transfer at the slowest rate, and that printer is skipped for the next 20 s.
    void aPrinterThatNeverReadsFailsWithinTheBound() {
        QTcpServer deaf;
        QVERIFY(deaf.listen(QHostAddress::LocalHost, 0));
        deaf.pauseAccepting(); // the system completes the handshake; nobody ever reads
        // The time allowed grows with the job: 50,331,648 bytes at this rate add about 0.5 s to
        // the 2 s time-out. A low rate would make the test wait far longer.
        printing->transport().tcpSlowestBytesPerSecond = 100'000'000;
        // It printed a moment ago: 2 s time-out.
        printing->availability().markAvailability(PrinterEndpoint::tcp(QStringLiteral("127.0.0.1"), deaf.serverPort()), true);
        JobSender stuck(*printing, QStringLiteral("127.0.0.1"), deaf.serverPort());
        // Far more than the system's socket buffers take in.
        const QByteArray hugeJob(48 * 1024 * 1024, 'x');
        LogCapture log;
        QElapsedTimer elapsed;
        elapsed.start();
        QVERIFY(!stuck.send(hugeJob));
        QVERIFY2(elapsed.elapsed() < 2000 + 480 + 1500, qPrintable(QString::number(elapsed.elapsed())));
        QVERIFY(log.contains(QStringLiteral("[PrinterService] 💡 Operation timed out - Drucker nicht erreichbar")));

        // Still inside the 20 s window. The skip also shows that the failure replaced the success
        // marked at the start.
        clock->advanceSeconds(19);
        log.clear();
        QVERIFY(!stuck.send(sampleJob()));
        QCOMPARE(log.lines(), QStringList{QStringLiteral("[PrinterService] ⚠️ Skipping print - recent failure cached")});
    }

    // Each success restarts the 10 minute window. The third job comes 14 minutes after the first
    // but 5 after the second, so it still gets 2 s; without the restart it would get 8 s. At
    // exactly 10 minutes the window is already over.
    void aRecentSuccessShortensTheConnectTimeout() {
        LogCapture log;
        JobSender service(*printing, QStringLiteral("127.0.0.1"), port, PrinterModel::tmM20II);
        QCOMPARE(service.profile().columns, 42);
        QVERIFY(service.send(sampleJob()));
        clock->advanceSeconds(9 * 60);
        QVERIFY(service.send(sampleJob()));
        clock->advanceSeconds(5 * 60);
        QVERIFY(service.send(sampleJob()));
        QCOMPARE(log.lines().filter(QStringLiteral("⏱️ Timeout")),
                 (QStringList{QStringLiteral("[PrinterService] ⏱️ Timeout: 8s"),
                              QStringLiteral("[PrinterService] ⏱️ Timeout: 2s"),
                              QStringLiteral("[PrinterService] ⏱️ Timeout: 2s")}));
        clock->advanceSeconds(10 * 60); // exactly 10 minutes after the last success
        QVERIFY(service.send(sampleJob()));
        QCOMPARE(log.lines().filter(QStringLiteral("⏱️ Timeout")).last(),
                 QStringLiteral("[PrinterService] ⏱️ Timeout: 8s"));
    }

    // The job runs on when the screen that made the service is gone.
    void theJobOutlivesItsService() {
        // The task must own or share all it needs, because the service is destroyed before the job
        // is awaited.
        auto service = std::make_unique<JobSender>(*printing, QStringLiteral("127.0.0.1"), port);
        QCoro::Task<bool> job = service->start(sampleJob());
        service.reset();
        QVERIFY(await(std::move(job)));
        QCOMPARE(printer->jobs().size(), 1);
        // The success is recorded even without the service: the endpoint now gets 2000 ms instead
        // of 8 s.
        QCOMPARE(printing->availability().effectiveTimeout(PrinterEndpoint::tcp(QStringLiteral("127.0.0.1"), port)), 2000ms);
    }

private:
    // Members are destroyed in reverse order, so the clock, declared first, outlives the
    // NetworkPrinting that refers to it.
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<NetworkPrinting> printing;
    std::unique_ptr<FakePrinter> printer;
    quint16 port = 0;
};

} // namespace tst_printer_tcp_transport

QTEST_GUILESS_MAIN(tst_printer_tcp_transport::TestPrinterTcpTransport)
#include "tst_printer_tcp_transport.moc"
