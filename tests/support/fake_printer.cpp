#include "fake_printer.h"

#include <QRandomGenerator>
#include <QTcpSocket>

FakePrinter::FakePrinter(QObject *parent) : QTcpServer(parent) {
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection()) {
            const qsizetype index = _jobs.size();
            _jobs.append(QByteArray());
            if (_stalled)
                continue;
            connect(socket, &QTcpSocket::readyRead, this,
                    [this, socket, index] { _jobs[index] += socket->readAll(); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket, index] {
                _jobs[index] += socket->readAll();
                ++_closed;
                socket->deleteLater();
                emit connectionClosed();
            });
        }
    });
}

quint16 FakePrinter::start(quint16 port) {
    if (port != 0)
        return listen(QHostAddress::LocalHost, port) ? serverPort() : 0;
    // Below the kernel's range for outgoing connections: a test that closes its printer and
    // opens it again on the same port must not find that port taken by another test's client
    // socket meanwhile (tests run side by side).
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto candidate = quint16(QRandomGenerator::global()->bounded(10000, 32000));
        if (listen(QHostAddress::LocalHost, candidate))
            return serverPort();
    }
    return listen(QHostAddress::LocalHost, 0) ? serverPort() : 0;
}

QByteArray FakePrinter::allBytes() const {
    QByteArray out;
    for (const QByteArray &job : _jobs)
        out += job;
    return out;
}
