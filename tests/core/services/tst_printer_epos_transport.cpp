#include "core/services/network_printing.h"
#include "core/services/printer_service.h"
#include "core/services/printer_service_io.h"
#include "core/utils/log.h"
#include "fake_clock.h"
#include "fake_epos_printer.h"
#include "fake_printer.h"
#include "test_env.h"

#include <QNetworkProxy>
#include <QTest>

namespace tst_printer_epos_transport {

using namespace std::chrono_literals;

namespace {

// Makes _sendToPrinter callable from a test and waits for its task, so that a test gets the plain
// bool.
class JobSender : public PrinterService {
public:
    using PrinterService::PrinterService;
    bool send(const QByteArray &bytes) { return await(_sendToPrinter(bytes)); }
};

// The success="true" of the response element makes the job count as printed. This reply wraps it
// in a full SOAP envelope, while the refusals below use a bare response element.
const QByteArray acceptedReply =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
    "<s:Body><response success=\"true\" code=\"\" status=\"251658262\" battery=\"0\" "
    "xmlns=\"http://www.epson-pos.com/schemas/2011/03/epos-print\"></response></s:Body></s:Envelope>";

} // namespace

class TestPrinterEposTransport : public QObject {
    Q_OBJECT
private slots:
    void init() {
        clock = std::make_unique<FakeClock>();
        printing = std::make_unique<NetworkPrinting>(*clock);
        printer = std::make_unique<FakeEposPrinter>();
        const quint16 port = printer->start();
        // start returns 0 when the HTTPS fake could not be set up; every test here is then
        // skipped, including those that send nothing, such as privateAddresses.
        if (port == 0)
            QSKIP(qPrintable(QStringLiteral("no HTTPS printer: ") + printer->setupError()));
        printing->transport().eposPortForTests = port;
        printer->setReply(200, acceptedReply);
    }
    // The application proxy is process-wide, so the tunnel of one row has to be removed here or
    // later tests would connect through it. QtTest also runs cleanup after a failed check, which a
    // reset at the end of the test would miss.
    void cleanup() {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        printer.reset();
        printing.reset();
    }

    void theTmT88viiGetsTheExactEnvelopeOverHttps() {
        LogCapture log;
        // The configured TCP port plays no part.
        JobSender service(*printing, QStringLiteral("127.0.0.1"), 9100, PrinterModel::tmT88VII);
        // The payload holds a zero and a 0xFF byte; both must arrive as hex text, with nothing cut
        // at the zero. Seven bytes become the 14 digits in the command element and the "7 bytes"
        // of the log.
        QVERIFY(service.send(QByteArray::fromHex("1B401B7413FF00")));

        QCOMPARE(printer->requests().size(), 1);
        const FakeEposPrinter::Request request = printer->requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/cgi-bin/epos/service.cgi?devid=local_printer&timeout=10000"));
        const QByteArray envelope =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
            "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
            "<epos-print xmlns=\"http://www.epson-pos.com/schemas/2011/03/epos-print\">"
            "<command>1B401B7413FF00</command></epos-print></s:Body></s:Envelope>";
        QCOMPARE(request.body, envelope);
        QCOMPARE(request.header("Content-Type"), QByteArray("text/xml; charset=utf-8"));
        QCOMPARE(request.header("SOAPAction"), QByteArray("\"\""));
        QCOMPARE(request.header("If-Modified-Since"), QByteArray("Thu, 01 Jan 1970 00:00:00 GMT"));
        QCOMPARE(request.header("Content-Length"), QByteArray::number(envelope.size()));

        const QString address = QStringLiteral("https://127.0.0.1:%1/cgi-bin/epos/service.cgi?devid=local_printer&timeout=10000")
                                    .arg(*printing->transport().eposPortForTests);
        QCOMPARE(log.lines(), (QStringList{
            QStringLiteral("[PrinterService] 🖨️ TM-T88VII detected → using ePOS-Print (HTTP)"),
            QStringLiteral("[PrinterService] ePOS-Print HTTPS -> %1 (7 bytes)").arg(address),
            QStringLiteral("[PrinterService] ePOS-Print accepted by printer")}));
        // 2000 ms instead of the 8000 ms of an unmarked address shows that the success was
        // recorded, and under the ePOS endpoint although the service was given port 9100.
        QCOMPARE(printing->availability().effectiveTimeout(PrinterEndpoint::eposPrint(QStringLiteral("127.0.0.1"))), 2000ms);
    }

    void thePrintersAnswerDecides_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("line");
        QTest::newRow("cover open") << 200
            << QByteArray("<response success=\"false\" code=\"EPTR_COVER_OPEN\" status=\"0\"/>")
            << "[PrinterService] ePOS-Print rejected: code=EPTR_COVER_OPEN body=<response success=\"false\" code=\"EPTR_COVER_OPEN\" status=\"0\"/>";
        QTest::newRow("no success attribute") << 200 << QByteArray("<response/>")
            << "[PrinterService] ePOS-Print rejected: code=null body=<response/>";
        QTest::newRow("upper-case TRUE is no success") << 200 << QByteArray("<response success=\"TRUE\"/>")
            << "[PrinterService] ePOS-Print rejected: code=null body=<response success=\"TRUE\"/>";
        QTest::newRow("server error, long body") << 500 << QByteArray(1000, 'x')
            << "[PrinterService] ePOS-Print HTTP 500: " + QString(200, QLatin1Char('x'));
        // 0xC3 opens a two-byte sequence, but 0x28 is no continuation byte. The job fails although
        // success="true" is in the text, so the encoding is checked before the attribute counts.
        QTest::newRow("not UTF-8") << 200 << QByteArray("<response success=\"true\" \xC3\x28/>")
            << "[PrinterService] ePOS-Print error: the reply is not valid UTF-8";
    }
    void thePrintersAnswerDecides() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, line);
        printer->setReply(status, body);
        LogCapture log;
        JobSender service(*printing, QStringLiteral("127.0.0.1"), 9100, PrinterModel::tmT88VII);
        QVERIFY(!service.send("\x1B@"));
        QCOMPARE(log.lines().last(), line);
        // Every refusal opens the failure window.
        QVERIFY(!printing->availability().shouldAttemptPrint(PrinterEndpoint::eposPrint(QStringLiteral("127.0.0.1"))));
    }

    // The limit leaves a loaded machine time for the handshake and the request, so that the
    // printer has the request before the silence is timed.
    void aSilentPrinterTimesOut() {
        printer->setSilent(true);
        LogCapture log;
        QVERIFY(!await(sendToPrinterViaEposPrintHttps(QStringLiteral("127.0.0.1"), "\x1B@", 3000ms,
                                                      printing->transport())));
        // One request means that the limit ran out after the printer had the job, not during the
        // handshake.
        QCOMPARE(printer->requests().size(), 1);
        QVERIFY2(log.lines().last().startsWith(QStringLiteral("[PrinterService] ePOS-Print timeout: ")), qPrintable(log.lines().last()));
    }

    // A printer that takes the connection but never completes the handshake: whichever limit of
    // the first wait is shorter ends the job.
    void theFirstWaitEndsAtTheShorterLimit_data() {
        QTest::addColumn<int>("jobTimeoutMs");
        QTest::addColumn<int>("connectTimeoutMs");
        QTest::addColumn<QString>("line");
        // Both limits run while the connection is being set up. With 200 and 5000 ms the shorter
        // one decides, and the log text tells which: "timeout" for the job limit, "error" for the
        // connection limit.
        QTest::newRow("job limit") << 200 << 5000 << "[PrinterService] ePOS-Print timeout: no progress within 200 ms while opening the request";
        QTest::newRow("connection limit") << 5000 << 200 << "[PrinterService] ePOS-Print error: connection not established within 200 ms";
    }
    void theFirstWaitEndsAtTheShorterLimit() {
        QFETCH(int, jobTimeoutMs);
        QFETCH(int, connectTimeoutMs);
        FakePrinter silentTcp;
        // The connection opens, but no TLS answer comes, so the client stays in the handshake.
        silentTcp.setStalled(true);
        PrinterTransportSettings settings;
        settings.eposPortForTests = silentTcp.start();
        settings.httpsConnectTimeout = std::chrono::milliseconds(connectTimeoutMs);
        LogCapture log;
        QVERIFY(!await(sendToPrinterViaEposPrintHttps(QStringLiteral("127.0.0.1"), "\x1B@",
                                                      std::chrono::milliseconds(jobTimeoutMs), settings)));
        QTEST(log.lines().last(), "line");
    }

    void anUnreachablePrinterFails() {
        PrinterTransportSettings settings = printing->transport();
        const quint16 port = *settings.eposPortForTests;
        printer.reset(); // nothing listens there any more
        settings.eposPortForTests = port;
        LogCapture log;
        QVERIFY(!await(sendToPrinterViaEposPrintHttps(QStringLiteral("127.0.0.1"), "\x1B@", 2s, settings)));
        QVERIFY2(log.lines().last().startsWith(QStringLiteral("[PrinterService] ePOS-Print error: Connection refused")), qPrintable(log.lines().last()));
    }

    // The printer is reached by name or address through a tunnel on 127.0.0.1, on the default
    // HTTPS port; its self-signed certificate is accepted only for a private address.
    void selfSignedCertificatesAreAcceptedOnlyOnPrivateAddresses_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("192.168.1.50") << "192.168.1.50" << true;
        QTest::newRow("10.0.0.7") << "10.0.0.7" << true;
        QTest::newRow("172.20.1.1") << "172.20.1.1" << true;
        QTest::newRow("169.254.3.4") << "169.254.3.4" << true;
        QTest::newRow("172.32.0.1") << "172.32.0.1" << false;
        QTest::newRow("public address") << "203.0.113.10" << false;
        QTest::newRow("host name") << "bondrucker.example" << false;
    }
    void selfSignedCertificatesAreAcceptedOnlyOnPrivateAddresses() {
        QFETCH(QString, host);
        QFETCH(bool, accepted);
        FakeEposPrinter tunnel(FakeEposPrinter::Mode::tunnel);
        const quint16 port = tunnel.start();
        QVERIFY2(port != 0, qPrintable(tunnel.setupError()));
        tunnel.setReply(200, acceptedReply);
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port));

        LogCapture log;
        JobSender service(*printing, host, 9100, PrinterModel::tmT88VII);
        // Undoes the port set in init. Without an override the job uses 443, which the CONNECT
        // target below shows.
        printing->transport().eposPortForTests.reset();
        QCOMPARE(service.send("\x1B@"), accepted);
        // The tunnel is asked for in both cases, because the certificate is seen only after it is
        // open; for a refused host the handshake then ends and no request arrives.
        QCOMPARE(tunnel.connectTargets(), QList<QByteArray>{host.toUtf8() + ":443"});
        QCOMPARE(tunnel.requests().size(), accepted ? 1 : 0);
        if (!accepted)
            QVERIFY2(log.lines().last().startsWith(QStringLiteral("[PrinterService] ePOS-Print error: SSL handshake failed")), qPrintable(log.lines().last()));
    }

    void privateAddresses_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("isPrivate");
        QTest::newRow("localhost") << "localhost" << true;
        QTest::newRow("LOCALHOST is a name") << "LOCALHOST" << false;
        QTest::newRow("127.0.0.1") << "127.0.0.1" << true;
        QTest::newRow("127.255.255.254") << "127.255.255.254" << true;
        QTest::newRow("::1") << "::1" << true;
        QTest::newRow("169.254.3.4") << "169.254.3.4" << true;
        QTest::newRow("169.253.0.1") << "169.253.0.1" << false;
        QTest::newRow("fe80::1") << "fe80::1" << true;
        // fe80::/10 fixes only the first ten bits, so link-local addresses run up to febf; fec0 is
        // the first block outside.
        QTest::newRow("febf::1") << "febf::1" << true;
        QTest::newRow("fec0::1") << "fec0::1" << false;
        QTest::newRow("unique local IPv6") << "fd00::1" << false;
        QTest::newRow("mapped private IPv4") << "::ffff:192.168.1.5" << false;
        QTest::newRow("10.0.0.7") << "10.0.0.7" << true;
        QTest::newRow("11.0.0.1") << "11.0.0.1" << false;
        QTest::newRow("172.16.0.1") << "172.16.0.1" << true;
        QTest::newRow("172.31.255.255") << "172.31.255.255" << true;
        QTest::newRow("172.15.0.1") << "172.15.0.1" << false;
        QTest::newRow("172.32.0.1") << "172.32.0.1" << false;
        QTest::newRow("192.168.1.50") << "192.168.1.50" << true;
        QTest::newRow("192.169.0.1") << "192.169.0.1" << false;
        QTest::newRow("public") << "8.8.8.8" << false;
        QTest::newRow("name") << "drucker.local" << false;
        // The text must be an address as a whole; a check of its beginning alone would take this
        // name for private and accept a self-signed certificate from it.
        QTest::newRow("name made of a private address") << "192.168.1.50.example" << false;
        QTest::newRow("with a port") << "192.168.1.50:443" << false;
        QTest::newRow("empty") << "" << false;
    }
    void privateAddresses() {
        QFETCH(QString, host);
        QTEST(isPrivateIp(host), "isPrivate");
    }

    void theAddressIsBuiltFromAHostOnly() {
        QCOMPARE(eposPrintUrl(QStringLiteral("192.168.1.50")).toString(),
                 QStringLiteral("https://192.168.1.50/cgi-bin/epos/service.cgi?devid=local_printer&timeout=10000"));
        // A slash or an @ in the host field could move the job to another path or add a user name;
        // such input gives an invalid URL instead of a changed one.
        QVERIFY(!eposPrintUrl(QStringLiteral("192.168.1.50/x?y=")).isValid());
        QVERIFY(!eposPrintUrl(QStringLiteral("user@192.168.1.50")).isValid());
        QVERIFY(!eposPrintUrl(QString()).isValid());
        QCOMPARE(eposPrintUrl(QStringLiteral("fe80::1")).host(), QStringLiteral("fe80::1"));
        QCOMPARE(bytesToHex(QByteArray::fromHex("1b40ab")), QStringLiteral("1B40AB"));
    }

private:
    // Members are destroyed in reverse order, so the clock, on which printing is built, goes last.
    // cleanup keeps to this too: it drops printing and leaves the clock for the next init to
    // replace.
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<NetworkPrinting> printing;
    std::unique_ptr<FakeEposPrinter> printer;
};

} // namespace tst_printer_epos_transport

QTEST_GUILESS_MAIN(tst_printer_epos_transport::TestPrinterEposTransport)
#include "tst_printer_epos_transport.moc"
