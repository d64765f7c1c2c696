// The demo backend: the test kit's fake backend with the demo business, on 127.0.0.1. The demo
// business is the test kit's fixtures with the demo's own data (demo/data) laid over them: an
// Austrian restaurant, whose VAT rates (food 10 %, drinks 20 %) the kitchen and bar split follows.
#include "demo_recording_printers.h"
#include "demo_routes.h"
#include "fake_backend.h"
#include "scripted_zvt_terminal.h"

#include "core/config/app_settings.h"
#include "core/utils/log.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

// Reads the options and the environment, then builds the demo in a fixed order: token check,
// backend with its business data and routes, optional state, request log and recording printers,
// and then the listening port. The card terminal comes last, because its port has to be written
// into the backend's settings once it is known. Each failed step logs a line or simply returns,
// with 2 for a bad token or printer name and 1 for something that cannot be read, opened or
// started. Backend, log file, printers and terminal are locals of this function, so they live
// exactly as long as the event loop runs.
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Kelvarion POS demo backend"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port on 127.0.0.1 (0: any free port)."),
                                        QStringLiteral("port"), QStringLiteral("8787"));
    parser.addOption(portOption);
    const QCommandLineOption requestLogOption(QStringLiteral("request-log"),
                                              QStringLiteral("Appends \"<method> <path>\" of every request to this file."),
                                              QStringLiteral("file"));
    parser.addOption(requestLogOption);
    const QCommandLineOption printersOption(
        QStringLiteral("record-printers"),
        QStringLiteral("Runs the receipt, kitchen and bar printers on 127.0.0.1 and writes each job to this folder."),
        QStringLiteral("folder"));
    parser.addOption(printersOption);
    const QCommandLineOption printerOffOption(
        QStringLiteral("printer-off"),
        QStringLiteral("With --record-printers: starts with this printer (receipt, kitchen or bar) switched off, its "
                       "port closed. POST /api/demo/printers/<printer>/on and .../off switch it while the demo runs."),
        QStringLiteral("printer"));
    parser.addOption(printerOffOption);
    const QCommandLineOption stateOption(
        QStringLiteral("state"),
        QStringLiteral("Keeps here what outlives a restart: the pre-order slots already printed."),
        QStringLiteral("folder"));
    parser.addOption(stateOption);
    // Prints the help or an error and ends the process itself on --help or an unknown option, so
    // the code below only sees options declared above.
    parser.process(app);

    // The token is shared with the app through the environment, never on the command line.
    const QString token = qEnvironmentVariable("KELVARION_API_TOKEN");
    if (!AppSettings::isValidToken(token)) {
        Log::line(QStringLiteral("DemoBackend"),
                  QStringLiteral("❌ KELVARION_API_TOKEN must hold 128 lowercase hex characters"));
        return 2;
    }
    // Comes after the check, so only a well-formed token is registered, and before the backend is
    // given it.
    Log::registerSecret(token);

    FakeBackend backend(token);
    if (!loadDemoBusiness(backend, QStringLiteral(":/demo-data"), QDateTime::currentDateTimeUtc())) {
        Log::line(QStringLiteral("DemoBackend"), QStringLiteral("❌ The demo data cannot be read"));
        return 1;
    }
    installDemoRoutes(backend);
    if (parser.isSet(stateOption)) {
        const QString kept = QDir(parser.value(stateOption)).filePath(QStringLiteral("printed-pre-orders.json"));
        // mkpath also succeeds when the folder already exists, so a restart with the same folder
        // passes. The folder has to be there before the file in it is used.
        if (!QDir().mkpath(parser.value(stateOption)) || !keepPrintedPreOrders(backend, kept)) {
            Log::line(QStringLiteral("DemoBackend"), QStringLiteral("❌ Cannot keep the printed pre-orders in ") + kept);
            return 1;
        }
    }
    // End-to-end tests read what the app asked for.
    QFile requestLog(parser.value(requestLogOption));
    // The file object sits outside this block because the lambda below keeps a reference to it
    // while requests arrive.
    if (parser.isSet(requestLogOption)) {
        // Append keeps the lines of earlier runs, so a reader that wants one run only must start
        // with a fresh file.
        if (!requestLog.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return 1;
        QObject::connect(&backend, &FakeBackend::requestReceived, &backend, [&requestLog](const FakeRequest &request) {
            requestLog.write(request.method + ' ' + request.path.toUtf8() + '\n');
            // Without the flush, lines would wait in the buffer and a test reading the file during
            // the run would miss them.
            requestLog.flush();
        });
    }
    // Built even without the option, then with an empty folder name; nothing is started until
    // start() below.
    DemoRecordingPrinters printers(parser.value(printersOption));
    if (parser.isSet(printersOption)) {
        if (!printers.start(backend)) {
            Log::line(QStringLiteral("DemoBackend"), QStringLiteral("❌ The recording printers cannot start"));
            return 1;
        }
        printers.installControlRoutes(backend);
        // The option can be repeated, one printer each time. It is read only here, so without
        // --record-printers it has no effect.
        for (const QString &name : parser.values(printerOffOption)) {
            if (!printers.setRunning(name, false)) {
                Log::line(QStringLiteral("DemoBackend"), QStringLiteral("❌ No printer ") + name);
                return 2;
            }
            Log::line(QStringLiteral("DemoBackend"), QStringLiteral("Printer switched off: ") + name);
        }
    }
    // Zero from start() means failure, whereas zero as the requested port means any free one. The
    // address logged next therefore comes from the backend, not from the option.
    if (backend.start(parser.value(portOption).toUShort()) == 0) {
        Log::line(QStringLiteral("DemoBackend"), QStringLiteral("❌ Cannot listen on 127.0.0.1"));
        return 1;
    }
    Log::line(QStringLiteral("DemoBackend"), QStringLiteral("Listening on ") + backend.baseUrl());
    if (parser.isSet(printersOption))
        Log::line(QStringLiteral("DemoBackend"),
                  QStringLiteral("Recording printers: receipt 127.0.0.1:%1, kitchen 127.0.0.1:%2, bar 127.0.0.1:%3")
                      .arg(printers.receiptPort())
                      .arg(printers.kitchenPort())
                      .arg(printers.barPort()));

    // The business's card terminal ("Karte" pays on it): approves every sale after about two
    // seconds. With the till's default password in the environment it refuses any other.
    ScriptedZvtTerminal terminal;
    using namespace std::chrono_literals;
    // The pauses add up to the two seconds: 300 + 1200 + 500 = 2000 ms, with none given for the
    // acknowledgement.
    terminal.setDefaultSaleReply({ZvtTerminalStep::send(ScriptedZvtTerminal::ack()),
                                  ZvtTerminalStep::send(ScriptedZvtTerminal::status(0x0A), 300ms),
                                  ZvtTerminalStep::send(ScriptedZvtTerminal::printLine(QStringLiteral("Kartenzahlung")), 1200ms),
                                  ZvtTerminalStep::send(ScriptedZvtTerminal::completion(), 500ms)});
    const QString zvtPassword = qEnvironmentVariable("KELVARION_ZVT_PASSWORD");
    // An unset and an empty variable count the same: no password is required of the till.
    if (!zvtPassword.isEmpty())
        terminal.requirePassword(zvtPassword);
    const quint16 terminalPort = terminal.start();
    if (terminalPort == 0) {
        Log::line(QStringLiteral("DemoBackend"), QStringLiteral("❌ The demo card terminal cannot listen on 127.0.0.1"));
        return 1;
    }
    // Has to follow terminal.start(), which picks the port and returns it.
    pointZvtSettingsAt(backend, QStringLiteral("default"), terminalPort);
    Log::line(QStringLiteral("DemoBackend"), QStringLiteral("Card terminal (ZVT) on 127.0.0.1:%1").arg(terminalPort));
    return app.exec();
}
