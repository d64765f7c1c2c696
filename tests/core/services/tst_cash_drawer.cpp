/*
 * Follows cash drawer kicks and the USB test page down to the bytes that leave the program.
 * Network jobs arrive at a FakePrinter socket, Windows jobs at a FakeRawSpooler.
 * UnifiedPrinterService chooses the route by its current type, so a test sets the type or
 * initialises a printer before the kick; other tests call UsbPrinterService directly. Each test
 * builds its own Station, which keeps saved printers and connection state apart.
 */
#include "core/services/network_printing.h"
#include "core/services/printer_connection_state.h"
#include "core/services/printer_preference_writers.h"
#include "core/services/printing/cp858_encoder.h"
#include "core/services/unified_printer_service.h"
#include "core/services/usb_printer_service.h"
#include "core/utils/log.h"
#include "fake_printer.h"
#include "printing_station.h"
#include "scripted_windows_printers.h"
#include "test_env.h" // await

#include <QTest>

namespace tst_cash_drawer {

using namespace std::chrono_literals;

namespace {

// A station's printing on fake Windows printer tools; the raw pointers stay owned by it.
struct Station {
    // Must stay the first member: the two pointers below are initialised from it, and members are
    // initialised in the order of declaration.
    PrintingStation pieces;
    FakeProcessRunner *runner = &pieces.runner();
    FakeRawSpooler *spooler = &pieces.spooler();

    // Shortens the transport's settle delay, which would otherwise slow down the network tests.
    Station() { pieces.networkPrinting().transport().tcpSettleDelay = 10ms; }
    UsbPrinterService &usb() { return pieces.usb(); }
};

} // namespace

class TestCashDrawer : public QObject {
    Q_OBJECT
private slots:
    void theNetworkKickReachesThePrinter_data() {
        QTest::addColumn<int>("pin");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("pin 0: connector pin 2") << 0 << QByteArray::fromHex("1B700019FA");
        QTest::newRow("pin 1: connector pin 5") << 1 << QByteArray::fromHex("1B700119FA");
        // The third byte selects the connector pin. A pin number of 7 is not passed through as 07
        // but sent as 01, like pin 1.
        QTest::newRow("pin 7: connector pin 5") << 7 << QByteArray::fromHex("1B700119FA");
    }
    void theNetworkKickReachesThePrinter() {
        QFETCH(int, pin);
        QFETCH(QByteArray, bytes);
        Station station;
        FakePrinter printer;
        const quint16 port = printer.start();
        QVERIFY(port != 0);
        // Starts capturing before the printer is initialised, because that step's log line is
        // checked as well.
        LogCapture log;
        UnifiedPrinterService drawer{PrintOutput(station.pieces.printing())};
        drawer.initNetworkPrinter(QStringLiteral("127.0.0.1"), port);
        QVERIFY(await(drawer.openCashDrawer(pin)));
        // Keeps the event loop running until the connection is closed; only then is the job
        // complete and fit to compare.
        QTRY_COMPARE(printer.closedConnections(), 1);
        QCOMPARE(printer.jobs(), QList<QByteArray>{bytes});
        QVERIFY(log.contains(QStringLiteral("[UnifiedPrinter] Network printer initialized: 127.0.0.1:%1").arg(port)));
        // The log names the requested pin, so the last row reads Pin 7 although the bytes say 01.
        QVERIFY(log.contains(QStringLiteral("[PrinterService] Kassenlade: ✅ geöffnet (Pin %1)").arg(pin)));
    }

    void aKickWithoutItsPrinterIsRefused_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("line");
        using Kind = UnifiedPrinterService::PrinterConnectionType;
        QTest::newRow("network, no address") << int(Kind::network) << "[UnifiedPrinter] openCashDrawer: kein Netzwerk-Drucker konfiguriert.";
        QTest::newRow("bluetooth") << int(Kind::bluetooth) << "[UnifiedPrinter] openCashDrawer: Bluetooth-Drucker unterstützt keinen Drawer-Kick.";
        QTest::newRow("sunmi") << int(Kind::sunmi) << "[UnifiedPrinter] openCashDrawer: Sunmi-Drucker unterstützt keinen Drawer-Kick.";
        QTest::newRow("usb, nothing saved") << int(Kind::usb) << "[UnifiedPrinter] openCashDrawer: kein USB-Drucker verbunden.";
    }
    void aKickWithoutItsPrinterIsRefused() {
        QFETCH(int, kind);
        QFETCH(QString, line);
        Station station;
        UnifiedPrinterService drawer{PrintOutput(station.pieces.printing())};
        // USB goes through its initialiser, which finds no saved printer here. The others just get
        // their type, so the network case has no address.
        if (UnifiedPrinterService::PrinterConnectionType(kind) == UnifiedPrinterService::PrinterConnectionType::usb)
            drawer.initUsbPrinter();
        else
            drawer.setCurrentType(UnifiedPrinterService::PrinterConnectionType(kind));
        LogCapture log;
        QVERIFY(!await(drawer.openCashDrawer(0)));
        // Accepts further log lines beside the expected one and prints the whole log on failure.
        QVERIFY2(log.lines().contains(line), qPrintable(log.lines().join('\n')));
        QVERIFY(station.spooler->jobs().isEmpty());
    }

    // The facade reconnects the process-wide service to the saved printer, so the drawer opens.
    void theUsbKickReconnectsTheSavedPrinter() {
        Station station;
        // Windows must list the printer and the preferences must name it before the kick; the
        // reconnect needs the two to match.
        scriptWindowsPrinters(*station.runner, {QStringLiteral("EPSON TM-m30 Kasse")});
        saveUsbPrinterConfig(station.pieces.preferences(), QStringLiteral("EPSON TM-m30 Kasse"));
        UnifiedPrinterService drawer{PrintOutput(station.pieces.printing())};
        drawer.initUsbPrinter();
        LogCapture log;
        QVERIFY(await(drawer.openCashDrawer(1)));
        QCOMPARE(station.spooler->jobs().size(), 1);
        QCOMPARE(station.spooler->jobs().first().printerName, QStringLiteral("EPSON TM-m30 Kasse"));
        QCOMPARE(station.spooler->jobs().first().bytes, QByteArray::fromHex("1B700119FA"));
        QVERIFY(log.contains(QStringLiteral("[UsbPrinterService] Kassenlade: ✅ geöffnet (Pin 1)")));
        // The kick leaves the shared state connected, not just the drawer open.
        QVERIFY(station.pieces.connectionState().usbPrinterConnected());
    }

    void theWindowsKickNeedsAConnectedPrinter() {
        Station station;
        LogCapture log;
        // Calls the USB service without the facade and with nothing connected: the kick is refused
        // and no job is spooled.
        QVERIFY(!await(station.usb().openCashDrawer(0, SpoolerWait::create())));
        QVERIFY(log.lines().contains(QStringLiteral("[UsbPrinterService] Kassenlade: kein Drucker verbunden.")));
        QVERIFY(station.spooler->jobs().isEmpty());
    }

    void theTestPageNamesTheConnectedPrinter() {
        Station station;
        scriptWindowsPrinters(*station.runner, {QStringLiteral("EPSON TM-m30 Kasse")});
        QVERIFY(await(station.usb().connectToPrinter({QStringLiteral("EPSON TM-m30 Kasse"), {}, QStringLiteral("USB001")})));
        LogCapture log;
        QVERIFY(await(station.usb().printTest(SpoolerWait::create())));
        // value(0) gives an empty job when nothing was spooled, so the checks below fail instead
        // of reading past the list.
        const QByteArray page = station.spooler->jobs().value(0).bytes;
        // fromHex skips the blanks, which merely group the bytes by command.
        QVERIFY(page.startsWith(QByteArray::fromHex("1B40 1B7400 1B6101 1D2111 1B4501") + "USB TEST\n"));
        // Ends at "Zeit: " because the time after it changes with each run.
        QVERIFY(page.contains("Verbindung: OK\nDrucker: EPSON TM-m30 Kasse\nPort: USB001\nPlattform: windows\nZeit: "));
        QVERIFY(page.contains(QByteArray::fromHex("1B4501") + "FETT GEDRUCKT" + QByteArray::fromHex("1B4500") + "\n"));
        QVERIFY(page.endsWith("Buchstaben: ABCDEFG\n\n\n\n\n\n" + QByteArray::fromHex("1D5600")));
        QVERIFY(log.contains(QStringLiteral("[UsbPrinter] Sending %1 RAW test bytes (EPSON optimized)").arg(page.size())));
    }

    // A name from the system is text, never a printer command.
    void aPrinterNameCannotCarryPrinterCommands() {
        Station station;
        // Mixes characters that the printer's code page has, such as ü, with others it lacks, such
        // as č.
        const QString name = QStringLiteral("Küche — „Pass“ č");
        scriptWindowsPrinters(*station.runner, {name});
        QVERIFY(await(station.usb().connectToPrinter({name, {}, QStringLiteral("USB001")})));
        QVERIFY(await(station.usb().printTest(SpoolerWait::create())));
        const QByteArray page = station.spooler->jobs().value(0).bytes;
        // 9 is the length of "Drucker: ", so the slice runs from the name's first byte to the line
        // feed.
        const qsizetype start = page.indexOf("Drucker: ") + 9;
        const QByteArray printedName = page.mid(start, page.indexOf('\n', start) - start);
        // One byte per character: the 16 characters give 16 bytes, where UTF-8 would need 24.
        QCOMPARE(printedName.size(), name.size());
        // The cast matters where char is signed: the byte for ü is above 0x7F and would compare as
        // negative. Values below 0x20 are control codes, which could start a command.
        for (const char byte : printedName)
            QVERIFY2(uchar(byte) >= 0x20, qPrintable(printedName.toHex(' ')));
        QCOMPARE(printedName.left(6), encodeTextWithEuro(QStringLiteral("Küche ")));
    }

    void aTestPageWithoutPrinterIsNotSent() {
        Station station;
        // Without a connection the call returns false before anything reaches the spooler.
        QVERIFY(!await(station.usb().printTest(SpoolerWait::create())));
        QVERIFY(station.spooler->jobs().isEmpty());
    }
};

} // namespace tst_cash_drawer

QTEST_MAIN(tst_cash_drawer::TestCashDrawer)
#include "tst_cash_drawer.moc"
