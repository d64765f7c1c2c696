/*
 * Runs the USB printer service against a fake process runner and a fake spooler, so no printer or
 * shell is needed. A scan turns the output of powershell, wmic or lpstat into devices. A connect
 * checks that the named printer exists, and has to succeed before a print is accepted. A print
 * writes the bytes to a job file and hands them to the spooler; if that refuses on Windows, the
 * service asks for the printer's port and lets cmd copy the file onto it. The tests then look at
 * the recorded requests, the spooler's jobs, the log lines and the files left behind.
 */
#include "core/services/printing/windows_printer_lookup.h"
#include "core/services/printing/windows_raw_print_io.h"
#include "core/services/usb_printer_service.h"
#include "core/utils/log.h"
#include "fake_process_runner.h"
#include "fake_raw_spooler.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace tst_usb_printer_service {

using namespace std::chrono_literals;

namespace {

// Compared word for word with the third argument of the listing call, so a change to the service's
// command has to be made here as well.
const QString listingCommand =
    QStringLiteral("Get-Printer | Select-Object -Property Name,PortName,DriverName,PrinterStatus | ConvertTo-Json -Compress");

// A service on fakes, with job files in a directory of its own.
struct Fixture {
    // Members are built in this order and destroyed in reverse: the service takes references to
    // the runner and the spooler, so both must stand above it, and the job directory outlives it
    // too.
    FakeProcessRunner runner;
    FakeRawSpooler spooler;
    QTemporaryDir jobDir;
    UsbPrinterService service;

    // The platform is passed in, so a test chooses the Windows or the CUPS path itself.
    explicit Fixture(PrinterPlatform platform = PrinterPlatform::Windows)
        : service(runner, spooler, platform) {
        service.setJobFileDirectory(jobDir.path());
        // Tests look for leftover files as soon as printData() has ended, so the removal must be
        // over by then; a short delay keeps that wait small.
        service.setJobFileRemovalDelay(5ms);
    }

    // PowerShell knows exactly the printers in `known`, on the given ports.
    void windowsKnows(const QHash<QString, QString> &portsByName) {
        // The map is captured by value because the runner keeps the handler after this call
        // returns. Calling windowsKnows() again replaces the handler, which portFallback() uses to
        // make a printer vanish.
        runner.setHandler(QStringLiteral("powershell"), [portsByName](const ProcessRequest &request) {
            // The name comes from the request's environment, since the scripts themselves are
            // fixed text.
            const QString name = request.environment.value(WindowsPrinterLookup::nameVariable);
            // An unknown name fails both the status and the port script, so the same map drives a
            // refused connect and a failed port lookup.
            if (!portsByName.contains(name))
                return processResult(1, {}, "not found");
            // Index 2 is the script, after -NoProfile and -Command. The line break added to the
            // port has to be trimmed by the service, or the port would not match in the copy
            // command.
            if (request.arguments.value(2) == WindowsPrinterLookup::portNameScript())
                return processResult(0, portsByName.value(name).toUtf8() + "\r\n");
            return processResult(0, "{\"PrinterStatus\":0}");
        });
    }

    // QVERIFY returns from this helper alone, so after a failed connect the calling test is marked
    // as failed but still runs its next lines. The port given here is USB001 whatever
    // windowsKnows() says; the fallback goes by the port it looks up.
    void connect(const QString &name) {
        QVERIFY(await(service.connectToPrinter({name, QStringLiteral("EPSON TM-m30 Receipt"), QStringLiteral("USB001")})));
    }

    // QDir::Files leaves out directories and the dot entries, so an empty list means that no job
    // file remains.
    QStringList filesLeft() const { return QDir(jobDir.path()).entryList(QDir::Files); }
};

// Keeps the order of the devices, so comparing the result checks the order of the scan too.
QStringList names(const QList<UsbPrinterDevice> &devices) {
    QStringList list;
    for (const UsbPrinterDevice &device : devices)
        list.append(device.name);
    return list;
}

// The real spooler call sequence on a stand-in winspool that writes only `accepted` bytes.
class ShortWritingSpooler final : public RawSpooler {
public:
    explicit ShortWritingSpooler(quint32 accepted) : _accepted(accepted) {}
    // Has no co_await and so finishes without suspending; the co_return is what makes it a
    // coroutine. The job file and the wait object are not used.
    QCoro::Task<SpoolerVerdict> printRaw(QString printerName, QByteArray bytes, QString,
                                         std::shared_ptr<SpoolerWait>) override {
        WinspoolCalls calls;
        // The handle just has to be non-null to count as an opened printer; none of these
        // functions dereferences it.
        calls.openPrinter = [](const char16_t *, void **handle) { *handle = reinterpret_cast<void *>(1); return 1; };
        // As with StartDocPrinter, the result is a job number and zero would mean failure.
        calls.startDocument = [](void *, const SpoolerDocument *) -> quint32 { return 7; };
        // Reports success whatever the count, so a short write shows up in `written` alone. With 3
        // accepted out of 5 bytes, code that checked just the return value would take the receipt
        // as printed.
        calls.writePrinter = [this](void *, const void *, quint32, quint32 *written) { *written = _accepted; return 1; };
        calls.endDocument = [](void *) { return 1; };
        calls.closePrinter = [](void *) { return 1; };
        calls.lastError = [] { return quint32(0); };
        // A false result becomes a refusal, which is what sends the service on to the port
        // fallback.
        co_return printWindowsRaw(calls, printerName, bytes) ? SpoolerVerdict::printed() : SpoolerVerdict::notPrinted({});
    }

private:
    quint32 _accepted;
};

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data has added.
// Tests share no service: each builds its own fakes and job directory, so the order of the slots
// does not matter.
class TestUsbPrinterService : public QObject {
    Q_OBJECT
private slots:
    // The exit code of PowerShell decides whether wmic is asked; wmicAsked states that for each
    // row, so a needless second query fails the test as well.
    void windowsDiscovery_data() {
        QTest::addColumn<int>("powershellExit");
        QTest::addColumn<QByteArray>("powershellOutput");
        QTest::addColumn<int>("wmicExit");
        QTest::addColumn<QByteArray>("wmicOutput");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("wmicAsked");

        // ConvertTo-Json writes a single printer as a bare object, not as an array of one, so the
        // parser has to accept both forms.
        QTest::newRow("one printer: a single object")
            << 0 << QByteArray("{\"Name\":\"EPSON TM-m30\",\"PortName\":\"USB001\",\"DriverName\":\"EPSON\",\"PrinterStatus\":0}\r\n")
            << 0 << QByteArray() << QStringList{"EPSON TM-m30"} << false;
        // Bon-Archiv and Export have ordinary names, so the ports nul: and FILE: must rule them
        // out. Küche with a null driver and Bar with no driver at all both stay, in the order
        // listed.
        QTest::newRow("virtual printers left out")
            << 0
            << QByteArray("[{\"Name\":\"Microsoft Print to PDF\",\"PortName\":\"PORTPROMPT:\"},"
                          "{\"Name\":\"Küche\",\"PortName\":\"USB002\",\"DriverName\":null},"
                          "{\"Name\":\"Microsoft XPS Document Writer\",\"PortName\":\"PORTPROMPT:\"},"
                          "{\"Name\":\"Bon-Archiv\",\"PortName\":\"nul:\"},"
                          "{\"Name\":\"Export\",\"PortName\":\"FILE:\"},"
                          "{\"Name\":\"Fax\",\"PortName\":\"SHRFAX:\"},"
                          "{\"Name\":\"Bar\",\"PortName\":\"IP_192.168.1.50\"}]")
            << 0 << QByteArray() << QStringList{"Küche", "Bar"} << false;
        // Exit code 0 with nothing to list is a valid answer: the result is empty and wmic is not
        // asked. The same holds for the blank and the unreadable output below.
        QTest::newRow("no printers: null") << 0 << QByteArray("null\r\n") << 0 << QByteArray() << QStringList{} << false;
        QTest::newRow("no printers: nothing") << 0 << QByteArray("  \r\n") << 0 << QByteArray() << QStringList{} << false;
        QTest::newRow("neither array nor object") << 0 << QByteArray("Get-Printer: Zugriff verweigert") << 0
                                                  << QByteArray() << QStringList{} << false;
        // wmic puts its columns in its own order, not in the one requested: the name is the third
        // field here, so the first row gives Theke. The blank lines, the header and the two-field
        // row "KASSE1,kurz" must not become printers.
        QTest::newRow("powershell fails: wmic csv")
            << 1 << QByteArray()
            << 0
            << QByteArray("\r\n\r\nNode,DriverName,Name,PortName\r\n"
                          "KASSE1,EPSON TM-m30 Receipt,Theke,USB001\r\n"
                          "KASSE1,Microsoft Print To PDF,Microsoft Print to PDF,PORTPROMPT:\r\n"
                          "KASSE1,kurz\r\n"
                          "KASSE1,Generic,Küche,USB002\r\n")
            << QStringList{"Theke", "Küche"} << true;
        // The failing wmic still prints four fields, as many as a real row has, yet the list has
        // to stay empty.
        QTest::newRow("both fail") << 1 << QByteArray() << 1 << QByteArray("x,y,z,w") << QStringList{} << true;
    }

    void windowsDiscovery() {
        QFETCH(int, powershellExit);
        QFETCH(QByteArray, powershellOutput);
        QFETCH(int, wmicExit);
        QFETCH(QByteArray, wmicOutput);
        QFETCH(QStringList, expected);
        QFETCH(bool, wmicAsked);

        Fixture f;
        // The error text is set on rows with exit code 0 too, so text on that channel must not
        // count as a failure.
        f.runner.respond(QStringLiteral("powershell"), powershellExit, powershellOutput, "Get-Printer nicht gefunden");
        f.runner.respond(QStringLiteral("wmic"), wmicExit, wmicOutput);
        const QList<UsbPrinterDevice> devices = await(f.service.scanForPrinters());

        QCOMPARE(names(devices), expected);
        const auto powershellCalls = f.runner.requestsOf(QStringLiteral("powershell"));
        // Exactly one call: a failed listing is not tried again before wmic gets its turn.
        QCOMPARE(powershellCalls.size(), 1);
        QCOMPARE(powershellCalls.first().arguments,
                 QStringList({QStringLiteral("-NoProfile"), QStringLiteral("-Command"), listingCommand}));
        QCOMPARE(f.runner.requestsOf(QStringLiteral("wmic")).size(), wmicAsked ? 1 : 0);
        if (wmicAsked) {
            QCOMPARE(f.runner.requestsOf(QStringLiteral("wmic")).first().arguments,
                     QStringList({"printer", "get", "Name,PortName,DriverName", "/format:csv"}));
        }
    }

    void discoveryKeepsEveryField() {
        Fixture f;
        f.runner.respond(QStringLiteral("powershell"), 0,
                         "{\"Name\":\"EPSON TM-m30\",\"PortName\":\"USB001\",\"DriverName\":\"EPSON TM-m30 Receipt\"}");
        LogCapture log;
        const QList<UsbPrinterDevice> devices = await(f.service.scanForPrinters());
        QCOMPARE(devices.size(), 1);
        // The fields go name, driver, port, while the JSON above has the port second, so swapped
        // fields would show. The outer parentheses keep the macro from splitting at the commas
        // inside the braces.
        QCOMPARE(devices.first(), (UsbPrinterDevice{"EPSON TM-m30", "EPSON TM-m30 Receipt", "USB001"}));
        QCOMPARE(devices.first().toString(), QStringLiteral("EPSON TM-m30 (USB001)"));
        QVERIFY(log.lines().contains("[UsbPrinter] Found 1 Windows printers"));
        QVERIFY(log.lines().contains("[UsbPrinter]   - EPSON TM-m30 (Port: USB001)"));
    }

    void discoveryFailuresGiveAnEmptyList() {
        Fixture f; // powershell is not installed at all
        LogCapture log;
        QVERIFY(await(f.service.scanForPrinters()).isEmpty());
        QVERIFY(log.contains("[UsbPrinter] Windows scan error: powershell is not installed"));

        // Exit code 0 with JSON cut off in the middle: the parse error must end in an empty list,
        // not in a half-read printer.
        Fixture broken;
        broken.runner.respond(QStringLiteral("powershell"), 0, "[{\"Name\":\"Theke\",");
        QVERIFY(await(broken.service.scanForPrinters()).isEmpty());
    }

    // Each name would change the meaning of a script that had it pasted in.
    void printerNamesReachPowerShellOnlyAsData_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("quotes and a command") << QStringLiteral("a'b\"; Start-Process calc");
        // PowerShell accepts these typographic characters as single quotes, so escaping the plain
        // apostrophe would not be enough.
        QTest::newRow("typographic quotes") << QStringLiteral("Theke \u2018a\u2019 \u201Ab\u201B; calc");
        // Within double quotes $(...) would be run, and the brackets and the asterisk are
        // wildcards that could match a different printer.
        QTest::newRow("subexpression and wildcard") << QStringLiteral("$(Start-Process calc) [Küche]*");
    }

    void printerNamesReachPowerShellOnlyAsData() {
        QFETCH(QString, name);
        Fixture f;
        f.windowsKnows({{name, QStringLiteral("USB001")}});
        f.runner.respond(QStringLiteral("cmd"), 0, "        1 Datei(en) kopiert.");
        f.spooler.setAccepts(false); // so that the port lookup runs too

        f.connect(name);
        QCOMPARE(f.service.connectedPrinterName(), std::optional<QString>(name));
        QVERIFY(await(f.service.printData(QByteArray("\x1b@hallo", 7), SpoolerWait::create())));

        const auto calls = f.runner.requestsOf(QStringLiteral("powershell"));
        // One call is the status check of the connect, the other the port lookup after the
        // spooler's refusal.
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls.at(0).arguments,
                 QStringList({"-NoProfile", "-Command", WindowsPrinterLookup::statusScript()}));
        QCOMPARE(calls.at(1).arguments,
                 QStringList({"-NoProfile", "-Command", WindowsPrinterLookup::portNameScript()}));
        // PowerShell reads an environment variable as a value and does not parse it as script, so
        // the name has to travel there and stay out of the arguments.
        for (const ProcessRequest &call : calls) {
            QCOMPARE(call.environment.value(WindowsPrinterLookup::nameVariable), name);
            QVERIFY(!call.arguments.join(' ').contains(name));
        }
        QCOMPARE(f.spooler.jobs().first().printerName, name);
    }

    // The second connect fails while Theke is still connected. The service must drop Theke as
    // well, or the next receipt would come out of a printer the user has just switched away from.
    void failedConnectLeavesTheServiceUnconnected() {
        Fixture f;
        f.windowsKnows({{QStringLiteral("Theke"), QStringLiteral("USB001")}});
        f.connect(QStringLiteral("Theke"));
        QVERIFY(f.service.isConnected());

        LogCapture log;
        QVERIFY(!await(f.service.connectToPrinter({QStringLiteral("Alt"), {}, QStringLiteral("USB009")})));
        QVERIFY(!f.service.isConnected());
        QVERIFY(!f.service.connectedPrinterName());
        QVERIFY(log.lines().contains("[UsbPrinter] ❌ Printer \"Alt\" not found"));
        QVERIFY(!await(f.service.printData("x", SpoolerWait::create())));
    }

    // The check for a connected printer has to come before the job file is written: no file, no
    // spooler job and no process may result from this call.
    void printingWithoutPrinterWritesNothing() {
        Fixture f;
        LogCapture log;
        QVERIFY(!await(f.service.printData("\x1b@", SpoolerWait::create())));
        QVERIFY(log.lines().contains("[UsbPrinter] ❌ No printer connected"));
        QVERIFY(f.filesLeft().isEmpty());
        QVERIFY(f.spooler.jobs().isEmpty());
        QVERIFY(f.runner.requests().isEmpty());
    }

    void spoolerSuccessPrintsTheExactBytes() {
        Fixture f;
        f.windowsKnows({{QStringLiteral("Theke"), QStringLiteral("USB001")}});
        f.connect(QStringLiteral("Theke"));
        QByteArray bytes;
        // for (int i = 0; i < 60; ++i)
        for (int i = 0; i < 60; ++i)
            bytes.append(char(i * 5));
        LogCapture log;
        QVERIFY(await(f.service.printData(bytes, SpoolerWait::create())));

        QCOMPARE(f.spooler.jobs().size(), 1);
        const FakeRawSpooler::Job job = f.spooler.jobs().first();
        QCOMPARE(job.printerName, QStringLiteral("Theke"));
        QCOMPARE(job.bytes, bytes);
        // The fake notes the file's state while the job runs; by the time printData() has
        // returned, the file is gone.
        QVERIFY(job.jobFileExisted);
        QCOMPARE(job.jobFileContent, bytes);
        QVERIFY(QFileInfo(job.jobFile).fileName().startsWith("kelvarion_print_"));
        QVERIFY(f.filesLeft().isEmpty());
        QCOMPARE(f.runner.requests().size(), 1); // the connect check only: no port fallback
        QVERIFY(log.lines().contains("[UsbPrinter] Sending 60 bytes..."));
        // The log shows the first 50 of the 60 bytes, as hex pairs with a space between them.
        QVERIFY(log.lines().contains("[UsbPrinter] First 50 bytes: " + QString::fromLatin1(bytes.left(50).toHex(' '))));
        QVERIFY(log.lines().contains(QStringLiteral("[UsbPrinter] Temp file created: %1 (60 bytes)").arg(job.jobFile)));
        QVERIFY(log.lines().contains("[UsbPrinter] ✅ Windows native RAW print successful"));
    }

    // `copied` tells whether cmd is started at all and `printed` what printData() returns; the row
    // where the copy fails has the first without the second.
    void portFallback_data() {
        QTest::addColumn<int>("lookupExit");
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("copyExit");
        QTest::addColumn<bool>("copied");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<QString>("logLine");

        QTest::newRow("USB port, copy works") << 0 << "USB001" << 0 << true << true
                                              << "[UsbPrinter] ✅ Direct port fallback successful";
        // The check for a USB port ignores case, and the port reaches cmd as it was spelled:
        // usb002, not USB002.
        QTest::newRow("lower-case usb port") << 0 << "usb002" << 0 << true << true
                                             << "[UsbPrinter] ✅ Direct copy to port successful";
        QTest::newRow("copy fails") << 0 << "USB001" << 1 << true << false << "[UsbPrinter] ❌ Windows print failed";
        QTest::newRow("network port: no fallback") << 0 << "IP_192.168.1.50" << 0 << false << false
                                                   << "[UsbPrinter] Not a USB port, skipping direct write";
        QTest::newRow("port lookup fails") << 1 << "" << 0 << false << false << "[UsbPrinter] Could not get port name";
        // Starts like a USB port, but cmd would take the ampersand as the start of a second
        // command. Checking the prefix alone is not enough, so the copy must not be started.
        QTest::newRow("port name with command syntax") << 0 << "USB001 & calc" << 0 << false << false
                                                       << "[UsbPrinter] ❌ Windows print failed";
        // Here the text after USB would lead the copy to a file elsewhere instead of to a port.
        QTest::newRow("port name with a path") << 0 << "USB\\..\\..\\x" << 0 << false << false
                                               << "[UsbPrinter] ❌ Windows print failed";
    }

    void portFallback() {
        QFETCH(int, lookupExit);
        QFETCH(QString, port);
        QFETCH(int, copyExit);
        QFETCH(bool, copied);
        QFETCH(bool, printed);
        QFETCH(QString, logLine);

        Fixture f;
        f.windowsKnows({{QStringLiteral("Theke"), port}});
        // The connect must come while the printer is still known; the lookup can be made to fail
        // only after it.
        f.connect(QStringLiteral("Theke"));
        if (lookupExit != 0)
            f.windowsKnows({}); // the printer went away after the connect
        f.runner.respond(QStringLiteral("cmd"), copyExit, {}, "Zugriff verweigert");
        f.spooler.setAccepts(false);

        LogCapture log;
        QCOMPARE(await(f.service.printData("\x1b@Test", SpoolerWait::create())), printed);
        // Prints the whole captured log on failure, as the missing line alone would not tell which
        // branch was taken.
        QVERIFY2(log.lines().contains(logLine), qPrintable(log.lines().join('\n')));
        QVERIFY(log.lines().contains("[UsbPrinter] Native RAW print failed, trying direct USB port fallback..."));

        const auto copies = f.runner.requestsOf(QStringLiteral("cmd"));
        QCOMPARE(copies.size(), copied ? 1 : 0);
        // The fake spooler records refused jobs too, which is how the test learns the name of the
        // job file.
        const QString jobFile = f.spooler.jobs().first().jobFile;
        if (copied) {
            const ProcessRequest copy = copies.first();
            // The command holds the bare file name, with the directory given as working directory,
            // so the path is not parsed by cmd. /b copies in binary mode; in text mode a 0x1A byte
            // would end the receipt early.
            QCOMPARE(copy.arguments, QStringList({"/c", "copy", "/b", QFileInfo(jobFile).fileName(), port}));
            // Compared as QDir, so two spellings of the same directory count as equal.
            QCOMPARE(QDir(copy.workingDirectory), QDir(f.jobDir.path()));
        }
        // The job file must go after a failed or skipped copy too, not just after a successful
        // one.
        QVERIFY(!QFile::exists(jobFile));
        QVERIFY(f.filesLeft().isEmpty());
    }

    // ESC, @ and abc make 5 bytes, of which the spooler takes 3. The log has 3/5, the short write
    // counts as a failure, and the copy to USB001 then makes printData() return true.
    void shortSpoolerWriteTakesTheFallback() {
        FakeProcessRunner runner;
        ShortWritingSpooler spooler(3);
        QTemporaryDir jobDir;
        UsbPrinterService service(runner, spooler, PrinterPlatform::Windows);
        service.setJobFileDirectory(jobDir.path());
        service.setJobFileRemovalDelay(1ms);
        // Answers for whatever name is asked. The port comes without a line break here, unlike in
        // Fixture, so the service must cope with both.
        runner.setHandler(QStringLiteral("powershell"), [](const ProcessRequest &request) {
            return request.arguments.value(2) == WindowsPrinterLookup::portNameScript() ? processResult(0, "USB001")
                                                                                        : processResult(0, "{}");
        });
        runner.respond(QStringLiteral("cmd"), 0, {});
        QVERIFY(await(service.connectToPrinter({QStringLiteral("Theke"), {}, {}})));

        LogCapture log;
        QVERIFY(await(service.printData("\x1b@abc", SpoolerWait::create())));
        QVERIFY(log.lines().contains("[UsbPrinter] Native RAW written bytes: 3/5"));
        QCOMPARE(runner.requestsOf(QStringLiteral("cmd")).size(), 1);
        QVERIFY(QDir(jobDir.path()).isEmpty());
    }

    void twoJobsOfTheSameMomentUseTheirOwnFiles() {
        Fixture f;
        f.windowsKnows({{QStringLiteral("Theke"), QStringLiteral("USB001")}});
        f.connect(QStringLiteral("Theke"));
        // Keeps the first job in the spooler while the second starts, so that their files exist at
        // the same time.
        f.spooler.setDelay(30ms);

        // A QCoro task starts running when it is created, so both jobs are under way before the
        // first co_await. Awaiting kitchen before creating bar would run them one after the other
        // and prove nothing.
        auto both = [](UsbPrinterService &service) -> QCoro::Task<QList<bool>> {
            auto kitchen = service.printData("KUECHE", SpoolerWait::create());
            auto bar = service.printData("BAR", SpoolerWait::create());
            QList<bool> results;
            results.append(co_await std::move(kitchen));
            results.append(co_await std::move(bar));
            co_return results;
        };
        QCOMPARE(await(both(f.service)), QList<bool>({true, true}));

        const auto jobs = f.spooler.jobs();
        QCOMPARE(jobs.size(), 2);
        QVERIFY(jobs.at(0).jobFile != jobs.at(1).jobFile);
        // With a shared file name, the later job would overwrite the earlier one and KUECHE would
        // be lost.
        QCOMPARE(jobs.at(0).jobFileContent, QByteArray("KUECHE"));
        QCOMPARE(jobs.at(1).jobFileContent, QByteArray("BAR"));
        QVERIFY(f.filesLeft().isEmpty());
    }

    // A running job may not depend on members of its service, since it goes on after the delete.
    // The runner and the spooler are owned by the test and outlive both.
    void jobOutlivesItsService() {
        FakeProcessRunner runner;
        FakeRawSpooler spooler;
        QTemporaryDir jobDir;
        auto *service = new UsbPrinterService(runner, spooler, PrinterPlatform::Windows);
        service->setJobFileDirectory(jobDir.path());
        runner.respond(QStringLiteral("powershell"), 0, "{}");
        QVERIFY(await(service->connectToPrinter({QStringLiteral("Theke"), {}, {}})));
        // Holds the job in the spooler long enough for the delete to hit it midway.
        spooler.setDelay(20ms);

        auto job = service->printData("KUECHE", SpoolerWait::create());
        delete service; // the settings screen closed mid-job
        QVERIFY(await(std::move(job)));
        QVERIFY(QDir(jobDir.path()).isEmpty());

        auto *other = new UsbPrinterService(runner, spooler, PrinterPlatform::Windows);
        auto connecting = other->connectToPrinter({QStringLiteral("Theke"), {}, {}});
        delete other;
        // With its service gone, a connect has nothing left to mark as connected, so it ends as
        // false.
        QVERIFY(!await(std::move(connecting)));
    }

    void cupsQueues() {
        Fixture f(PrinterPlatform::Cups);
        f.runner.respond(QStringLiteral("lpstat"), 0,
                         "device for Theke: usb://EPSON/TM-m30?serial=X4H123\n"
                         "device for PDF: cups-pdf:/\n"
                         "device for Kueche_Bon: socket://127.0.0.1:9100\n");
        LogCapture log;
        const QList<UsbPrinterDevice> devices = await(f.service.scanForPrinters());
        QCOMPARE(names(devices), QStringList({"Theke", "Kueche_Bon"}));
        QCOMPARE(devices.first().portName, QStringLiteral("usb://EPSON/TM-m30?serial=X4H123"));
        QVERIFY(log.lines().contains("[UsbPrinter] Scanning on linux..."));
        QCOMPARE(f.runner.requests().first().arguments, QStringList({"-v"}));
        // lpstat translates its messages; the C locale keeps the "device for" wording that the
        // parser reads.
        QCOMPARE(f.runner.requests().first().environment.value("LC_ALL"), QStringLiteral("C"));

        // Thek is the beginning of Theke, so a search by prefix or substring would wrongly
        // connect.
        QVERIFY(!await(f.service.connectToPrinter({QStringLiteral("Thek"), {}, {}})));
        f.connect(QStringLiteral("Theke"));
        f.spooler.setAccepts(false);
        QVERIFY(!await(f.service.printData("x", SpoolerWait::create())));
        QVERIFY(f.runner.requestsOf(QStringLiteral("powershell")).isEmpty()); // no port to copy onto
        QVERIFY(f.filesLeft().isEmpty());

        Fixture none(PrinterPlatform::Cups);
        // lpstat exits with 1 when no queue is set up, which has to come out as an empty list.
        none.runner.respond(QStringLiteral("lpstat"), 1, {}, "lpstat: No destinations added.");
        QVERIFY(await(none.service.scanForPrinters()).isEmpty());
    }
};

} // namespace tst_usb_printer_service

// Creates a QCoreApplication without a GUI; the timers and the awaited tasks need its event loop.
QTEST_GUILESS_MAIN(tst_usb_printer_service::TestUsbPrinterService)
#include "tst_usb_printer_service.moc"
