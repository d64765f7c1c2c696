// The CUPS follow-up against a real CUPS daemon: a private cupsd of the test's own, with its own
// configuration, spool, cache and state folders in a temporary folder, on a free loopback port;
// the system's CUPS configuration and daemon are never touched. Its one raw queue sends to a
// listener of the test. Skips when cupsd is missing or does not answer.
#include "core/platform/qt_process_runner.h"
#include "core/services/printing/cups_raw_spooler.h"
#include "core/services/printing/spooler_wait.h"
#include "core/services/usb_printer_service.h"
#include "core/utils/log.h"
#include "test_env.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <unistd.h>

namespace tst_cups_daemon {

using namespace std::chrono_literals;

const QString queueName = QStringLiteral("Bon");

// Debian's cups-daemon brings no socket backend (that comes with the full cups package): this
// stand-in sends the job file to DEVICE_URI's host and port as the real one does, and fails as
// a backend does when nothing listens there.
const char standInSocketBackend[] = R"(#!/bin/bash
if [ $# -eq 0 ]; then echo 'network socket "Unknown" "Stand-in socket backend"'; exit 0; fi
target=${DEVICE_URI#socket://}
host=${target%%:*}
port=${target##*:}
port=${port%%/*}
exec 3<>"/dev/tcp/$host/$port" || { echo "ERROR: Unable to connect to printer" >&2; exit 1; }
if [ -n "$6" ]; then cat "$6" >&3; else cat >&3; fi
exec 3>&-
exit 0
)";

QString findTool(const QString &name) {
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
                           : found;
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

class TestCupsDaemon : public QObject {
    Q_OBJECT

    QTemporaryDir _folder;
    std::unique_ptr<QProcess> _cupsd;
    QTcpServer _printer; // the listener behind the queue
    QByteArray _received;
    QString _server;
    QtProcessRunner _runner{10s};
    std::unique_ptr<CupsRawSpooler> _spooler;
    std::unique_ptr<UsbPrinterService> _usb;

    QString path(const QString &name) const { return _folder.filePath(name); }

    // A CUPS tool of the test's own (queue set-up, stop, start), on the private daemon.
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
                                      QStringLiteral("log"), QStringLiteral("tmp")}) {
            QVERIFY(QDir().mkpath(path(folder)));
            QVERIFY(QFile::setPermissions(path(folder), openToAll));
        }
        QVERIFY(QFile::link(cupsExec, path(QStringLiteral("bin/daemon"))));
        QVERIFY(writeFile(path(QStringLiteral("bin/backend/socket")), standInSocketBackend, openToAll));

        QVERIFY(_printer.listen(QHostAddress::LocalHost, 0));
        connect(&_printer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = _printer.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _received += socket->readAll(); });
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

        _spooler = std::make_unique<CupsRawSpooler>(_runner);
        _usb = std::make_unique<UsbPrinterService>(_runner, *_spooler, PrinterPlatform::Cups);
        _usb->setJobFileDirectory(path(QStringLiteral("tmp")));
        QVERIFY(await(_usb->connectToPrinter(UsbPrinterDevice{queueName, {}, {}})));
    }

    void cleanupTestCase() {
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
        // A short wait keeps the test quick; the jobs are the till's own.
        const std::shared_ptr<SpoolerWait> wait = SpoolerWait::create(stopped ? 1s : 5s);
        const QByteArray slip = "\x1B@Frittatensuppe\n";
        LogCapture log;
        bool printed = false;
        if (drawerKick)
            printed = await(_usb->openCashDrawer(0, wait));
        else
            printed = await(_usb->printData(slip, wait));

        if (!stopped) {
            QVERIFY2(printed, qPrintable(log.lines().join('\n') + daemonLog()));
            QTRY_COMPARE_WITH_TIMEOUT(_received, slip, 5000);
            return;
        }
        QVERIFY(!printed);
        QVERIFY2(unfinishedJobs().isEmpty(), qPrintable(unfinishedJobs())); // withdrawn
        if (drawerKick) { // logged, never handed to what staff see
            QVERIFY(wait->notReady().isEmpty());
            QVERIFY2(log.contains(QStringLiteral("Kassenlade: ❌ Fehler (Pin 0): Bon ist nicht bereit: angehalten")),
                     qPrintable(log.lines().join('\n')));
        } else {
            QCOMPARE(wait->notReady(), QStringLiteral("Bon ist nicht bereit: angehalten"));
        }
        // The queue runs again: the withdrawn job never prints (nor opens the drawer) later. CUPS
        // sends a queue's jobs in order, so the next job's bytes alone prove it.
        int exitCode = -1;
        runTool(QStringLiteral("cupsenable"), {queueName}, &exitCode);
        QCOMPARE(exitCode, 0);
        const QByteArray next = "\x1B@Cola\n";
        QVERIFY2(await(_usb->printData(next, SpoolerWait::create(5s))), qPrintable(daemonLog()));
        QTRY_COMPARE_WITH_TIMEOUT(_received, next, 5000);
    }
};

} // namespace tst_cups_daemon

QTEST_GUILESS_MAIN(tst_cups_daemon::TestCupsDaemon)
#include "tst_cups_daemon.moc"
