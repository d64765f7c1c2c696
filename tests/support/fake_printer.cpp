#include "fake_printer.h"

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
    return listen(QHostAddress::LocalHost, port) ? serverPort() : 0;
}

QByteArray FakePrinter::allBytes() const {
    QByteArray out;
    for (const QByteArray &job : _jobs)
        out += job;
    return out;
}
