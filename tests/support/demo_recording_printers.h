#pragma once

#include "fake_printer.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <memory>

class FakeBackend;

// The demo's receipt, kitchen and bar printers on 127.0.0.1: each records what it gets and writes
// every finished job to "<folder>/<printer>-<n>.escpos" (receipt, kitchen, bar), so a person or an
// outside test can read the printouts. The numbers go on from the printouts already in the folder.
// The backend's branch and POS settings point at them.
class DemoRecordingPrinters : public QObject {
    Q_OBJECT
public:
    explicit DemoRecordingPrinters(QString folder, QObject *parent = nullptr);

    // Starts the three printers and points every branch and POS setting at them; false when a
    // printer cannot listen.
    bool start(FakeBackend &backend);

    quint16 receiptPort() const { return _ports.value(QStringLiteral("receipt")); }
    quint16 kitchenPort() const { return _ports.value(QStringLiteral("kitchen")); }
    quint16 barPort() const { return _ports.value(QStringLiteral("bar")); }

    // Switches one printer ("receipt", "kitchen", "bar") off or on again. Off, its port is closed
    // and every job to it is refused, as a printer that is switched off on a print server whose
    // other printers go on working. False for an unknown name or a port that cannot be opened
    // again.
    bool setRunning(const QString &name, bool running);
    // POST "/api/demo/printers/<name>/off" and ".../on" (with the installation's token), for trying
    // out what staff see while one printer is down.
    void installControlRoutes(FakeBackend &backend);

private:
    FakePrinter *printerNamed(const QString &name);
    void record(FakePrinter &printer, const QString &name);
    int lastNumber(const QString &name) const;

    QString _folder;
    FakePrinter _receipt;
    FakePrinter _kitchen;
    FakePrinter _bar;
    QHash<QString, quint16> _ports;
};
