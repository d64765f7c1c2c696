// The CUPS follow-up against a real CUPS daemon: a private cupsd of the test's own, with its own
// configuration, spool, cache and state folders in a temporary folder, on a free loopback port;
// the system's CUPS configuration and daemon are never touched. Its one raw queue sends to a
// printer stand-in of the test. Skips when cupsd is missing or does not answer.
//
// The daemon runs in real time; the till's wait runs on the test's timers, which the test moves
// on in step with the real time, or holds until the daemon has done what a row needs.
#include "core/error/message_center.h"
#include "core/platform/qt_process_runner.h"
#include "core/services/bluetooth_printer_service.h"
#include "core/services/network_printing.h"
#include "core/services/printer_connection_state.h"
#include "core/services/printer_preference_keys.h"
#include "core/services/printer_preferences.h"
#include "core/services/print_in_order.h"
#include "core/services/printing/cash_drawer_kick.h"
#include "core/services/printing/cups_raw_spooler.h"
#include "core/services/printing_context.h"
#include "core/services/receipt_print_notice.h"
#include "core/services/slip_failure_notice.h"
#include "core/services/unified_printer_service.h"
#include "core/services/usb_printer_service.h"
#include "core/utils/job_runner.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "fake_bluetooth_low_energy.h"
#include "fake_timer_source.h"
#include "test_env.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <QScopeGuard>
#include <csignal>
#include <unistd.h>

namespace tst_cups_daemon {

using namespace std::chrono_literals;

const QString queueName = QStringLiteral("Bon");

// Debian's cups-daemon brings no socket backend (that comes with the full cups package): this
// stand-in says what the real one says on its way (connecting, connected, data sent, waiting
// for the printer to finish), sends the job file to DEVICE_URI's host and port, and ends once the
// printer has closed the connection. It tries again while nothing listens, as the real one does.
const char standInSocketBackend[] = R"(#!/bin/bash
if [ $# -eq 0 ]; then echo 'network socket "Unknown" "Stand-in socket backend"'; exit 0; fi
target=${DEVICE_URI#socket://}
host=${target%%:*}
port=${target##*:}
port=${port%%/*}
echo 'STATE: +connecting-to-device' >&2
echo 'INFO: Connecting to printer.' >&2
until { exec 3<>"/dev/tcp/$host/$port"; } 2>/dev/null; do
  echo 'WARNING: The printer is unreachable at this time.' >&2
  sleep 1
done
echo 'STATE: -connecting-to-device' >&2
echo 'INFO: Connected to printer.' >&2
if [ -n "$6" ]; then cat "$6" >&3; else cat >&3; fi
echo 'INFO: Print file sent.' >&2
echo 'STATE: +cups-waiting-for-job-completed' >&2
echo 'INFO: Waiting for printer to finish.' >&2
cat <&3 >/dev/null
exit 0
)";

// `lpstat` that cannot read the queue while `lp` works (a removed or broken client tool).
const char failingLpstat[] = "#!/bin/sh\necho 'lpstat: Forbidden' >&2\nexit 1\n";

// The system's own tools first: a row may put a stand-in of one of the till's tools on PATH.
QString findTool(const QString &name) {
    const QString system = QStandardPaths::findExecutable(
        name, {QStringLiteral("/usr/bin"), QStringLiteral("/usr/sbin"), QStringLiteral("/bin"), QStringLiteral("/sbin")});
    return system.isEmpty() ? QStandardPaths::findExecutable(name) : system;
}

bool writeFile(const QString &path, const QByteArray &content, QFile::Permissions permissions) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    file.close();
    return file.setPermissions(permissions);
}

const QFile::Permissions readableByAll = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
const QFile::Permissions openToAll = readableByAll | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;

// The till's tools, with `lpstat` swapped for a stand-in while `failingLpstatPath` is set.
class SwappingRunner final : public ProcessRunner {
public:
    QString failingLpstatPath;

    QCoro::Task<ProcessResult> run(ProcessRequest request) override {
        if (!failingLpstatPath.isEmpty() && request.program == QLatin1String("lpstat"))
            request.program = failingLpstatPath;
        return _real.run(std::move(request));
    }

private:
    QtProcessRunner _real{10s};
};

// A unit holder on a claim road that records what it was asked.
class RecordingHeldUnits final : public SlipFailureNotice::HeldUnits {
public:
    int claims = 0;
    int releases = 0;
    QCoro::Task<std::shared_ptr<void>> enterTurn() override { co_return std::shared_ptr<void>(); }
    QCoro::Task<KitchenSlip> claim(KitchenSlip slip) override {
        ++claims;
        co_return slip;
    }
    QCoro::Task<bool> release() override {
        ++releases;
        co_return true;
    }
};

// "Bon drucken" of a cash payment on the station's own printer, as the checkout prints it: the
// drawer kick, then the receipt, as one output in this order.
QCoro::Task<> kickTheDrawer(PrintOutput job) {
    UnifiedPrinterService drawer(std::move(job));
    drawer.initUsbPrinter();
    QCoro::Task<bool> opening = drawer.openCashDrawer(0);
    co_await std::move(opening);
}

QCoro::Task<> printTheReceipt(PrintOutput job, std::optional<ReceiptResult> *into) {
    CustomerReceipt receipt;
    receipt.invoiceNumber = QStringLiteral("RE-1053");
    receipt.items = {ReceiptItem{QStringLiteral("Frittatensuppe"), 1, 4.5, 4.5, {}, {}, 10}};
    receipt.total = 4.5;
    receipt.paymentMethod = QStringLiteral("Bar");
    receipt.timestamp = QDateTime(QDate(2026, 12, 17), QTime(20, 8));
    QCoro::Task<ReceiptResult> printing = printCustomerReceipt(std::move(job), std::move(receipt), ReceiptTarget{});
    *into = co_await std::move(printing);
}

QCoro::Task<> tapPrintReceipt(PrintingContext *printing, std::optional<ReceiptResult> *receipt, bool *done) {
    const PrintOutput output(*printing);
    PrintInOrder documents(output);
    QCoro::Task<> kicking = documents.start([](PrintOutput job) { return kickTheDrawer(std::move(job)); });
    co_await std::move(kicking);
    QCoro::Task<> printingReceipt =
        documents.start([receipt](PrintOutput job) { return printTheReceipt(std::move(job), receipt); });
    co_await std::move(printingReceipt);
    QCoro::Task<> finishing = documents.finish();
    co_await std::move(finishing);
    *done = true;
}

const QByteArray drawerKick = CashDrawerKick::command(0);

class TestCupsDaemon : public QObject {
    Q_OBJECT

    QTemporaryDir _folder;
    std::unique_ptr<QProcess> _cupsd;
    QTcpServer _printer; // the printer stand-in behind the queue
    QByteArray _received;
    // How long the stand-in keeps a connection open after the last byte; none: until the test ends.
    std::optional<std::chrono::milliseconds> _closesAfter = 50ms;
    QList<QPointer<QTcpSocket>> _connections;
    QString _server;
    SwappingRunner _runner;
    FakeClock _clock;
    FakeTimerSource _timers{&_clock};
    std::unique_ptr<CupsRawSpooler> _spooler;
    std::unique_ptr<UsbPrinterService> _usb;

    // The station: its preferences put the queue's printer in charge of receipts and slips.
    std::unique_ptr<PreferencesStore> _preferences;
    std::unique_ptr<PrinterPreferences> _printerPreferences;
    std::unique_ptr<PrinterConnectionState> _connectionState;
    std::unique_ptr<NetworkPrinting> _networkPrinting;
    FakeBluetoothLowEnergy _bluetooth;
    std::unique_ptr<BluetoothPrinterService> _bluetoothPrinter;
    std::unique_ptr<PrintingContext> _printing;
    MessageCenter _messages;
    JobRunner _jobs;

    QString path(const QString &name) const { return _folder.filePath(name); }

    // A CUPS tool of the test's own (queue set-up, stop, start, reading), on the private daemon.
    QString runTool(const QString &tool, const QStringList &arguments, int *exitCode = nullptr) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CUPS_SERVER"), _server);
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        process.setProcessEnvironment(environment);
        process.start(findTool(tool), arguments);
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(1000);
        if (exitCode)
            *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
    }

    bool answers() {
        const QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired() && _cupsd->state() == QProcess::Running) {
            int exitCode = -1;
            if (runTool(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &exitCode).contains(QLatin1String("scheduler is running")) &&
                exitCode == 0)
                return true;
            QTest::qWait(100);
        }
        return false;
    }

    QString daemonLog() const {
        QFile log(_folder.filePath(QStringLiteral("log/error_log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll().right(2000)) : QString();
    }

    QString unfinishedJobs() { return runTool(QStringLiteral("lpstat"), {QStringLiteral("-o") + queueName}).trimmed(); }

    // Moves the till's time on in step with the real time until `done`; while `holdWait` says
    // so, not past 4.5 s of the output's wait (which starts at `waitStart`), so that the daemon
    // can get there first. Fails after 60 s.
    bool runUntil(const std::function<bool()> &done, const std::function<bool()> &holdWait = {},
                  std::chrono::milliseconds waitStart = 0ms) {
        const QDeadlineTimer deadline(60000);
        QElapsedTimer real;
        real.start();
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(20);
            const std::chrono::milliseconds step(std::max<qint64>(20, real.restart()));
            if (holdWait && holdWait())
                _timers.advance(std::max(0ms, std::min(step, waitStart + 4500ms - _timers.now())));
            else
                _timers.advance(step);
        }
        return true;
    }

    template <typename T> std::optional<T> finish(QCoro::Task<T> task, const std::function<bool()> &holdWait = {}) {
        std::optional<T> result;
        auto run = [](QCoro::Task<T> awaited, std::optional<T> *into) -> QCoro::Task<> { *into = co_await std::move(awaited); };
        QCoro::Task<> running = run(std::move(task), &result);
        const std::chrono::milliseconds start = _timers.now();
        if (!runUntil([&result] { return result.has_value(); }, holdWait, start))
            qWarning().noquote() << "the job did not end:" << daemonLog();
        return result;
    }

    // The kick and the receipt of one tap, run to their end on the till's clock (see runUntil).
    std::optional<ReceiptResult> tapKickAndReceipt(const std::function<bool()> &holdWait) {
        std::optional<ReceiptResult> receipt;
        bool done = false;
        QCoro::Task<> tapping = tapPrintReceipt(_printing.get(), &receipt, &done);
        if (!runUntil([&done] { return done; }, holdWait, _timers.now()))
            qWarning().noquote() << "the tap did not end:" << daemonLog();
        return done ? receipt : std::nullopt;
    }

    // "Erneut drucken" on the slip message shown, run to its end.
    bool printAgainFromTheMessage(const std::function<bool()> &holdWait) {
        const std::chrono::milliseconds start = _timers.now();
        _messages.pressAction();
        return runUntil([this] { return _jobs.pending() == 0; }, holdWait, start);
    }

    // The slip message of a kitchen slip that did not print earlier, its units on a claim road.
    void showFailedSlip(std::shared_ptr<RecordingHeldUnits> held) {
        SlipFailureNotice::FailedSlip failed;
        failed.slip = KitchenSlip{{ReceiptItem{QStringLiteral("Frittatensuppe"), 1, 4.5, 4.5, {}, {}, 10}},
                                  QStringLiteral("Anna"), QStringLiteral("Tisch 4"), _clock.now(), QStringLiteral("KÜCHE"), true};
        failed.printer.ipAddress = QStringLiteral("127.0.0.1"); // the station's printer; the queue takes slips
        failed.held = std::move(held);
        SlipFailureNotice::show({_messages, *_printing, _jobs}, failed);
    }

private slots:
    void initTestCase() {
        const QString cupsd = findTool(QStringLiteral("cupsd"));
        if (cupsd.isEmpty())
            QSKIP("cupsd is not installed (Debian package cups-daemon)");
        for (const QString &tool : {QStringLiteral("lp"), QStringLiteral("lpstat"), QStringLiteral("cancel"),
                                    QStringLiteral("lpadmin"), QStringLiteral("cupsenable"), QStringLiteral("cupsdisable")}) {
            if (findTool(tool).isEmpty())
                QSKIP(qPrintable(tool + QStringLiteral(" is not installed (Debian package cups-client)")));
        }
        const QString cupsExec = QStringLiteral("/usr/lib/cups/daemon");
        if (!QFile::exists(cupsExec + QStringLiteral("/cups-exec")))
            QSKIP("cupsd's cups-exec is missing (/usr/lib/cups/daemon)");
        QVERIFY(_folder.isValid());

        // A root cupsd runs the backend as the user lp, who must read its way to the job files.
        QVERIFY(QFile::setPermissions(_folder.path(), openToAll));
        for (const QString &folder : {QStringLiteral("conf"), QStringLiteral("spool"), QStringLiteral("cache"),
                                      QStringLiteral("state"), QStringLiteral("bin"), QStringLiteral("bin/backend"),
                                      QStringLiteral("log"), QStringLiteral("tmp"), QStringLiteral("tools")}) {
            QVERIFY(QDir().mkpath(path(folder)));
            QVERIFY(QFile::setPermissions(path(folder), openToAll));
        }
        QVERIFY(QFile::link(cupsExec, path(QStringLiteral("bin/daemon"))));
        QVERIFY(writeFile(path(QStringLiteral("bin/backend/socket")), standInSocketBackend, openToAll));
        QVERIFY(writeFile(path(QStringLiteral("tools/lpstat")), failingLpstat, openToAll));

        QVERIFY(_printer.listen(QHostAddress::LocalHost, 0));
        connect(&_printer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = _printer.nextPendingConnection()) {
                _connections.append(socket);
                auto *closing = new QTimer(socket);
                closing->setSingleShot(true);
                connect(closing, &QTimer::timeout, socket, &QTcpSocket::disconnectFromHost);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket, closing] {
                    _received += socket->readAll();
                    // The printer finishes this long after the last byte, then closes.
                    if (_closesAfter)
                        closing->start(*_closesAfter);
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // A free loopback port for the daemon: taken and given back just before it starts.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        _server = QStringLiteral("127.0.0.1:") + QString::number(port);

        QByteArray files = "ServerRoot " + path(QStringLiteral("conf")).toUtf8() + "\n" +
                           "RequestRoot " + path(QStringLiteral("spool")).toUtf8() + "\n" +
                           "CacheDir " + path(QStringLiteral("cache")).toUtf8() + "\n" +
                           "StateDir " + path(QStringLiteral("state")).toUtf8() + "\n" +
                           "ServerBin " + path(QStringLiteral("bin")).toUtf8() + "\n" +
                           "TempDir " + path(QStringLiteral("tmp")).toUtf8() + "\n" +
                           "ErrorLog " + path(QStringLiteral("log/error_log")).toUtf8() + "\n" +
                           "AccessLog " + path(QStringLiteral("log/access_log")).toUtf8() + "\n" +
                           "PageLog " + path(QStringLiteral("log/page_log")).toUtf8() + "\n";
        if (geteuid() == 0)
            files += "User lp\nGroup lp\nSystemGroup root\n";
        // Only the loopback port: no domain socket, no browsing, no web pages; every operation
        // allowed from this machine, so no tool needs a password.
        const QByteArray daemon = "Listen 127.0.0.1:" + QByteArray::number(port) + "\n" +
                                  "LogLevel info\nBrowsing Off\nBrowseLocalProtocols none\nDefaultEncryption Never\n"
                                  "WebInterface No\nPreserveJobFiles No\n"
                                  "<Location />\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n"
                                  "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
        QVERIFY(writeFile(path(QStringLiteral("cups-files.conf")), files, readableByAll));
        QVERIFY(writeFile(path(QStringLiteral("cupsd.conf")), daemon, readableByAll));

        _cupsd = std::make_unique<QProcess>();
        _cupsd->setProcessChannelMode(QProcess::MergedChannels);
        _cupsd->start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), path(QStringLiteral("cupsd.conf")),
                              QStringLiteral("-s"), path(QStringLiteral("cups-files.conf"))});
        if (!_cupsd->waitForStarted(5000) || !answers()) {
            const QString output = QString::fromLocal8Bit(_cupsd->readAll());
            qWarning().noquote() << "cupsd:" << output << daemonLog();
            QSKIP(qPrintable(QStringLiteral("the private cupsd did not answer within 5 s: ") + output.left(300)));
        }
        // The till's tools find the private daemon the way an installation finds a print server.
        qputenv("CUPS_SERVER", _server.toUtf8());

        int exitCode = -1;
        const QString added = runTool(QStringLiteral("lpadmin"),
                                      {QStringLiteral("-p"), queueName, QStringLiteral("-E"), QStringLiteral("-v"),
                                       QStringLiteral("socket://127.0.0.1:") + QString::number(_printer.serverPort()),
                                       QStringLiteral("-m"), QStringLiteral("raw")},
                                      &exitCode);
        QVERIFY2(exitCode == 0, qPrintable(added));

        _spooler = std::make_unique<CupsRawSpooler>(_runner, [this]() -> TimerSource & { return _timers; }, _clock);
        _usb = std::make_unique<UsbPrinterService>(_runner, *_spooler, PrinterPlatform::Cups);
        _usb->setJobFileDirectory(path(QStringLiteral("tmp")));
        QVERIFY(await(_usb->connectToPrinter(UsbPrinterDevice{queueName, {}, {}})));

        _preferences = std::make_unique<PreferencesStore>(path(QStringLiteral("preferences.json")));
        _preferences->load();
        _preferences->setBool(PrinterPreferenceKeys::useBackendPrinterSettings, false);
        _preferences->setString(PrinterPreferenceKeys::printerConnectionType, QStringLiteral("usb"));
        _preferences->setString(PrinterPreferenceKeys::usbPrinterDevice, queueName);
        _preferences->setBool(PrinterPreferenceKeys::localPrinterHandlesKitchenBar, true);
        _printerPreferences = std::make_unique<PrinterPreferences>(*_preferences);
        _connectionState = std::make_unique<PrinterConnectionState>();
        _networkPrinting = std::make_unique<NetworkPrinting>(_clock);
        _bluetoothPrinter = std::make_unique<BluetoothPrinterService>(_bluetooth);
        _printing = std::make_unique<PrintingContext>(PrintingContext::Pieces{
            *_printerPreferences, *_connectionState, *_networkPrinting, *_preferences, _clock,
            [this]() -> UsbPrinterService & { return *_usb; },
            [this]() -> BluetoothPrinterService & { return *_bluetoothPrinter; }});
    }

    void cleanupTestCase() {
        _printing.reset();
        _usb.reset();
        _spooler.reset();
        if (_cupsd && _cupsd->state() != QProcess::NotRunning) {
            _cupsd->terminate();
            if (!_cupsd->waitForFinished(5000))
                _cupsd->kill();
            _cupsd->waitForFinished(1000);
        }
        qunsetenv("CUPS_SERVER");
    }

    void init() {
        runTool(QStringLiteral("cupsenable"), {queueName});
        _received.clear();
        _closesAfter = 50ms;
        _runner.failingLpstatPath.clear();
        _messages.clear();
    }

    void cleanup() {
        // A reprint of a row that failed ends before the next row.
        runUntil([this] { return _jobs.pending() == 0; });
        // A stand-in that holds its connection lets go, and no job of a row waits for the next.
        for (const QPointer<QTcpSocket> &socket : std::as_const(_connections)) {
            if (socket)
                socket->disconnectFromHost();
        }
        _connections.clear();
        runTool(QStringLiteral("cancel"), {QStringLiteral("-a"), queueName});
        QTRY_VERIFY_WITH_TIMEOUT(unfinishedJobs().isEmpty(), 5000);
    }

    void printsOnlyWhatCupsPrinted_data() {
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<bool>("drawerKick");
        QTest::newRow("printed") << false << false;
        QTest::newRow("stopped queue") << true << false;
        QTest::newRow("drawer kick on a stopped queue") << true << true;
    }

    void printsOnlyWhatCupsPrinted() {
        QFETCH(bool, stopped);
        QFETCH(bool, drawerKick);
        if (stopped) {
            int exitCode = -1;
            const QString said = runTool(QStringLiteral("cupsdisable"), {queueName}, &exitCode);
            QVERIFY2(exitCode == 0, qPrintable(said));
        }
        const std::shared_ptr<SpoolerWait> job = SpoolerWait::create();
        const QByteArray slip = "\x1B@Frittatensuppe\n";
        LogCapture log;
        std::optional<bool> printed;
        if (drawerKick)
            printed = finish(_usb->openCashDrawer(0, job));
        else
            printed = finish(_usb->printData(slip, job));
        QVERIFY(printed);

        if (!stopped) {
            QVERIFY2(*printed, qPrintable(log.lines().join('\n') + daemonLog()));
            QCOMPARE(_received, slip);
            return;
        }
        QVERIFY(!*printed);
        QCOMPARE(int(job->verdict().paper), int(SpoolerVerdict::Paper::notPrinted));
        QCOMPARE(job->verdict().reason, QStringLiteral("Bon ist nicht bereit: angehalten"));
        QVERIFY2(unfinishedJobs().isEmpty(), qPrintable(unfinishedJobs())); // withdrawn
        if (drawerKick) // logged, never handed to what staff see
            QVERIFY2(log.contains(QStringLiteral("Kassenlade: ❌ Fehler (Pin 0): Bon ist nicht bereit: angehalten")),
                     qPrintable(log.lines().join('\n')));
        // The queue runs again: the withdrawn job never prints (nor opens the drawer) later. CUPS
        // sends a queue's jobs in order, so the next job's bytes alone prove it.
        int exitCode = -1;
        runTool(QStringLiteral("cupsenable"), {queueName}, &exitCode);
        QCOMPARE(exitCode, 0);
        const QByteArray next = "\x1B@Cola\n";
        QCOMPARE(finish(_usb->printData(next, SpoolerWait::create())), std::optional<bool>(true));
        QCOMPARE(_received, next);
    }

    // A printer that takes the bytes and finishes late (paper out, cover open, a busy printer
    // holding the job in its buffer): the wait ends only after the stand-in has every byte. The
    // job is withdrawn, so it never prints later, and yet it is told as perhaps printed, naming
    // the printer: the claim on its units is kept, and nothing prints it again by itself.
    void aPrinterThatFinishesLateMayHoldTheSlip() {
        _closesAfter.reset();
        auto held = std::make_shared<RecordingHeldUnits>();
        showFailedSlip(held);
        LogCapture log;
        // Held until the stand-in has every byte and CUPS says the backend waits for the printer.
        QString printerSays;
        QVERIFY2(printAgainFromTheMessage([&] {
                     if (!_received.contains("Frittatensuppe"))
                         return true;
                     if (!printerSays.contains(QLatin1String("Waiting for printer to finish.")))
                         printerSays = runTool(QStringLiteral("lpstat"), {QStringLiteral("-l"), QStringLiteral("-p") + queueName});
                     return !printerSays.contains(QLatin1String("Waiting for printer to finish."));
                 }),
                 qPrintable(log.lines().join('\n') + printerSays.left(300) + QString::number(_received.size())));
        QVERIFY2(log.contains(QStringLiteral("withdrawn: it will not print later")), qPrintable(log.lines().join('\n')));
        QVERIFY2(log.contains(QStringLiteral("Waiting for printer to finish.")), qPrintable(log.lines().join('\n')));
        QCOMPARE(held->claims, 1);
        QCOMPARE(held->releases, 0); // the units stay counted printed
        QCOMPARE(_messages.title(), QStringLiteral("Küchenbon möglicherweise gedruckt"));
        QVERIFY2(_messages.message().endsWith(
                     QStringLiteral("Bon hat den Küchenbon vielleicht schon – bitte am Drucker prüfen, bevor Sie erneut drucken")),
                 qPrintable(_messages.message()));
        QVERIFY(unfinishedJobs().isEmpty());
        QCOMPARE(_received.count("Frittatensuppe"), 1);
    }

    // A queue that cannot be read while `lp` works: the job prints at once, and the wait ends
    // only after the test has seen it leave the real queue. `cancel` finds it completed: it
    // counts as printed, and no second slip follows.
    void aQueueThatCannotBeReadStillCountsWhatPrinted() {
        _runner.failingLpstatPath = path(QStringLiteral("tools/lpstat"));
        auto held = std::make_shared<RecordingHeldUnits>();
        showFailedSlip(held);
        LogCapture log;
        bool leftTheQueue = false;
        QVERIFY2(printAgainFromTheMessage([&] {
                     if (!leftTheQueue)
                         leftTheQueue = _received.contains("Frittatensuppe") && unfinishedJobs().isEmpty();
                     return !leftTheQueue;
                 }),
                 qPrintable(log.lines().join('\n') + daemonLog()));
        QVERIFY(leftTheQueue);
        QVERIFY2(log.contains(QStringLiteral("printed just before it was withdrawn")), qPrintable(log.lines().join('\n')));
        QCOMPARE(held->claims, 1);
        QCOMPARE(held->releases, 0);
        QCOMPARE(_messages.message(), QStringLiteral("Küchenbon wurde gedruckt"));
        QTest::qWait(300);
        QCOMPARE(_received.count("Frittatensuppe"), 1);
    }

    // A printer busy with the drawer kick (it takes the kick and does not finish): the receipt
    // still reaches the queue, handed over once the kick was, not once the kick's follow had
    // taken the whole wait. Both are followed side by side and withdrawn together; each is named:
    // the kick in the log, the receipt as not printed with the queue's reason, for its message.
    void aPrinterBusyWithTheKickStillGetsTheReceipt() {
        _closesAfter.reset();
        LogCapture log;
        QString printerSays;
        const std::optional<ReceiptResult> receipt = tapKickAndReceipt([&] {
            // Held until the kick is at the stand-in, CUPS waits for the printer and the receipt
            // waits behind the kick.
            if (!_received.contains(drawerKick) || log.lines().filter(QStringLiteral("queued on Bon")).size() < 2)
                return true;
            if (!printerSays.contains(QLatin1String("Waiting for printer to finish.")))
                printerSays = runTool(QStringLiteral("lpstat"), {QStringLiteral("-l"), QStringLiteral("-p") + queueName});
            return !printerSays.contains(QLatin1String("Waiting for printer to finish."));
        });
        QVERIFY2(receipt, qPrintable(log.lines().join('\n')));
        QCOMPARE(log.lines().filter(QStringLiteral("queued on Bon")).size(), 2);
        QCOMPARE(log.lines().filter(QStringLiteral("withdrawn: it will not print later")).size(), 2);
        QVERIFY2(log.contains(QStringLiteral("Kassenlade: ❌ Fehler (Pin 0): vielleicht geöffnet")),
                 qPrintable(log.lines().join('\n')));
        QCOMPARE(receipt->printed, std::optional<bool>(false));
        QVERIFY(ReceiptPrintNotice::notPrintedOnTheSpooler(*receipt));
        QCOMPARE(receipt->reason, QStringLiteral("Bon ist nicht bereit: belegt"));
        QCOMPARE(receipt->printerName, queueName);
        QVERIFY2(unfinishedJobs().isEmpty(), qPrintable(unfinishedJobs()));
        QCOMPARE(_received.count(drawerKick), 1);
        QVERIFY(!_received.contains("Frittatensuppe"));
    }

    // `lpstat` failing (a stand-in on PATH) while `lp` and the printer work: the kick and the
    // receipt are both handed over and print once each; after the wait `cancel` finds both
    // completed, so both count as printed.
    void aFailingLpstatLosesNeitherKickNorReceipt() {
        QVERIFY(QDir().mkpath(path(QStringLiteral("shim"))));
        QVERIFY(writeFile(path(QStringLiteral("shim/lpstat")), failingLpstat, openToAll));
        const QByteArray systemPath = qgetenv("PATH");
        qputenv("PATH", path(QStringLiteral("shim")).toLocal8Bit() + ':' + systemPath);
        auto restorePath = qScopeGuard([systemPath] { qputenv("PATH", systemPath); });
        LogCapture log;
        bool leftTheQueue = false;
        const std::optional<ReceiptResult> receipt = tapKickAndReceipt([&] {
            // Held until both have printed and left the real queue.
            if (!leftTheQueue)
                leftTheQueue = _received.contains(drawerKick) && _received.contains("Frittatensuppe") &&
                               unfinishedJobs().isEmpty();
            return !leftTheQueue;
        });
        QVERIFY2(receipt, qPrintable(log.lines().join('\n')));
        QCOMPARE(receipt->printed, std::optional<bool>(true));
        QVERIFY2(log.contains(QStringLiteral("Kassenlade: ✅ geöffnet (Pin 0)")), qPrintable(log.lines().join('\n')));
        QTest::qWait(300);
        QCOMPARE(_received.count(drawerKick), 1);
        QCOMPARE(_received.count("Frittatensuppe"), 1);
    }

    // A frozen daemon (stopped, as when it hangs): the output at "Bon drucken" (drawer kick, the
    // kitchen and bar slips, the receipt) ends within its one bound on the till's clock, none of
    // its jobs told as printed; once the first call has run past its limit, the others are not
    // tried.
    void aFrozenDaemonHoldsTheOutputOnce() {
        const qint64 daemon = _cupsd->processId();
        QVERIFY(daemon > 0);
        QVERIFY(::kill(pid_t(daemon), SIGSTOP) == 0);
        auto resume = qScopeGuard([daemon] { ::kill(pid_t(daemon), SIGCONT); });
        const std::shared_ptr<SpoolerWait> output = SpoolerWait::create();
        const std::chrono::milliseconds start = _timers.now();
        QElapsedTimer real;
        real.start();
        QList<std::optional<bool>> printed;
        printed.append(finish(_usb->openCashDrawer(0, output->forJob())));
        for (const QByteArray &job : {QByteArray("\x1B@KUECHE Frittatensuppe\n"), QByteArray("\x1B@THEKE Cola\n"),
                                      QByteArray("\x1B@Rechnung RE-1053\n")})
            printed.append(finish(_usb->printData(job, output->forJob())));
        const auto took = _timers.now() - start;
        qInfo().noquote() << QStringLiteral("Frozen cupsd: the output's four jobs ended after %1 s on the till's clock "
                                            "(%2 s real)")
                                 .arg(double(took.count()) / 1000.0, 0, 'f', 1)
                                 .arg(double(real.elapsed()) / 1000.0, 0, 'f', 1);
        QCOMPARE(printed.size(), 4);
        for (const std::optional<bool> &each : std::as_const(printed))
            QCOMPARE(each, std::optional<bool>(false));
        QVERIFY2(took <= 20s, qPrintable(QString::number(took.count())));
        resume.dismiss();
        ::kill(pid_t(daemon), SIGCONT);
        QVERIFY(answers());
    }
};

} // namespace tst_cups_daemon

QTEST_GUILESS_MAIN(tst_cups_daemon::TestCupsDaemon)
#include "tst_cups_daemon.moc"
