#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>

// A receipt printer on 127.0.0.1: accepts TCP connections and records the bytes of each one.
class FakePrinter : public QTcpServer {
    Q_OBJECT
public:
    explicit FakePrinter(QObject *parent = nullptr);

    quint16 start(quint16 port = 0); // 0 on failure

    // Bytes per connection, in the order the connections were accepted.
    QList<QByteArray> jobs() const { return _jobs; }
    QByteArray allBytes() const;
    int closedConnections() const { return _closed; }
    // Accept connections but read nothing (a printer that hangs).
    void setStalled(bool stalled) { _stalled = stalled; }

signals:
    void connectionClosed();

private:
    QList<QByteArray> _jobs;
    int _closed = 0;
    bool _stalled = false;
};
