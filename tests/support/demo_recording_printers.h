#pragma once

#include "fake_printer.h"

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

    quint16 receiptPort() const { return _receipt.serverPort(); }
    quint16 kitchenPort() const { return _kitchen.serverPort(); }
    quint16 barPort() const { return _bar.serverPort(); }

private:
    void record(FakePrinter &printer, const QString &name);
    int lastNumber(const QString &name) const;

    QString _folder;
    FakePrinter _receipt;
    FakePrinter _kitchen;
    FakePrinter _bar;
};
