/*
 * Runs three fake printers on local ports, enters them as the printers in the backend's state and
 * stores what they receive as numbered files. `start` has to succeed first: it fills `_ports`,
 * which the port getters and `setRunning` read. After that each closed connection makes `record`'s
 * handler write that printer's jobs to the folder. The control routes go through `setRunning`,
 * which reopens a printer on its first port, so the addresses in the state stay valid while it is
 * switched off and on.
 */
#include "demo_recording_printers.h"

#include "fake_backend.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>

DemoRecordingPrinters::DemoRecordingPrinters(QString folder, QObject *parent)
    : QObject(parent), _folder(std::move(folder)) {}

bool DemoRecordingPrinters::start(FakeBackend &backend) {
    if (!QDir().mkpath(_folder))
        return false;
    // Like the folder check above, this returns before the backend's state is touched, so the
    // settings never name a printer that failed to start.
    if (_receipt.start() == 0 || _kitchen.start() == 0 || _bar.start() == 0)
        return false;
    // Remembered here because `setRunning` needs the number after a printer has been closed.
    _ports = {{QStringLiteral("receipt"), _receipt.serverPort()},
              {QStringLiteral("kitchen"), _kitchen.serverPort()},
              {QStringLiteral("bar"), _bar.serverPort()}};
    record(_receipt, QStringLiteral("receipt"));
    record(_kitchen, QStringLiteral("kitchen"));
    record(_bar, QStringLiteral("bar"));

    const auto printer = [](const QString &id, const QString &name, quint16 port) {
        return QJsonObject{{"id", id}, {"name", name}, {"ipAddress", "127.0.0.1"}, {"port", port}, {"model", "tm-m30"}};
    };
    QJsonObject &state = backend.state();
    QJsonArray branches = state.value(QStringLiteral("branches")).toArray();
    for (qsizetype i = 0; i < branches.size(); ++i) {
        QJsonObject branch = branches[i].toObject();
        branch.insert(QStringLiteral("printer"), printer(QStringLiteral("pr-bon"), QStringLiteral("Bondrucker Theke"),
                                                         receiptPort()));
        // `branch` is a copy, as is the array, so both have to be put back for the state to
        // change.
        branches.replace(i, branch);
    }
    state.insert(QStringLiteral("branches"), branches);
    QJsonArray settings = state.value(QStringLiteral("posSettings")).toArray();
    for (qsizetype i = 0; i < settings.size(); ++i) {
        QJsonObject entry = settings[i].toObject();
        // Kitchen and bar printers belong to the POS settings entries, while the receipt printer
        // belongs to the branch.
        entry.insert(QStringLiteral("kitchenPrinter"), printer(QStringLiteral("pr-kueche"), QStringLiteral("Küche"), kitchenPort()));
        entry.insert(QStringLiteral("barPrinter"), printer(QStringLiteral("pr-bar"), QStringLiteral("Schank"), barPort()));
        settings.replace(i, entry);
    }
    state.insert(QStringLiteral("posSettings"), settings);
    return true;
}

// The highest number of "<name>-<n>.escpos" in the folder (0 when there is none): an earlier run's
// printouts are kept, and this run's follow them.
int DemoRecordingPrinters::lastNumber(const QString &name) const {
    int last = 0;
    const QString prefix = name + QLatin1Char('-');
    for (const QString &file : QDir(_folder).entryList({prefix + QStringLiteral("*.escpos")}, QDir::Files)) {
        bool ok = false;
        // ".escpos" has 7 characters, so "kitchen-12.escpos" gives "12" and counts as 12. A name
        // such as "kitchen-old.escpos" fails the conversion and is passed over.
        const int number = file.mid(prefix.size()).chopped(7).toInt(&ok);
        if (ok && number > last)
            last = number;
    }
    return last;
}

void DemoRecordingPrinters::record(FakePrinter &printer, const QString &name) {
    // Read once, before this run writes anything. Read again on each close, it would count this
    // run's own files and give the same job a new number every time.
    const int before = lastNumber(name);
    connect(&printer, &FakePrinter::connectionClosed, this, [this, &printer, name, before] {
        // Every job is written again on each close, so one that was still arriving when another
        // connection closed is complete on disk by its own close.
        const QList<QByteArray> jobs = printer.jobs();
        for (qsizetype i = 0; i < jobs.size(); ++i) {
            const QString path =
                QDir(_folder).filePath(QStringLiteral("%1-%2.escpos").arg(name).arg(before + i + 1));
            // An empty job writes no file but keeps its number: with `before` at 4 and the second
            // of three jobs empty, the files are 5 and 7.
            if (jobs[i].isEmpty())
                continue;
            // The file appears under its name only on commit, so someone reading the folder does
            // not meet a half-written job.
            QSaveFile file(path);
            if (file.open(QIODevice::WriteOnly)) {
                file.write(jobs[i]);
                file.commit();
            }
        }
    });
}

FakePrinter *DemoRecordingPrinters::printerNamed(const QString &name) {
    if (name == QStringLiteral("receipt"))
        return &_receipt;
    if (name == QStringLiteral("kitchen"))
        return &_kitchen;
    if (name == QStringLiteral("bar"))
        return &_bar;
    return nullptr;
}

bool DemoRecordingPrinters::setRunning(const QString &name, bool running) {
    FakePrinter *printer = printerNamed(name);
    // `_ports` is empty until `start` has succeeded, so before that even a known name is refused.
    if (!printer || !_ports.contains(name))
        return false;
    if (!running) {
        printer->close();
        return true;
    }
    // Switching on a printer that already listens counts as success and leaves it alone.
    return printer->isListening() || printer->start(_ports.value(name)) != 0;
}

void DemoRecordingPrinters::installControlRoutes(FakeBackend &backend) {
    // Builds the handler for one direction. It captures this object, which therefore has to live
    // as long as the backend can call the routes.
    const auto control = [this](bool running) {
        return [this, running](const FakeRequest &request) {
            const QString name = request.params.value(QStringLiteral("name"));
            // The 404 covers both reasons for a false: an unknown name and a port that could not
            // be opened again.
            if (!setRunning(name, running))
                return FakeResponse::error(404, QStringLiteral("Kein Drucker ") + name);
            return FakeResponse::json(QJsonObject{{"printer", name}, {"running", running}});
        };
    };
    backend.route("POST", QStringLiteral("/api/demo/printers/:name/off"), control(false));
    backend.route("POST", QStringLiteral("/api/demo/printers/:name/on"), control(true));
}
