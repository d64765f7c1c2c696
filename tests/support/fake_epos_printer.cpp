/*
 * Serves HTTPS on a loopback port for tests. start() has makeCertificate() produce the key and
 * certificate, then listens; after that Qt calls incomingConnection() for each client and socket
 * signals drive the rest. In tunnel mode a plain CONNECT exchange comes before TLS. Both modes end
 * in readHttp(), which gathers one request, records it and answers from the status, body and
 * silent flag set at that moment.
 */
#include "fake_epos_printer.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <memory>

// Names match without regard to case; of a repeated header the first one wins, and a missing one
// gives an empty value.
QByteArray FakeEposPrinter::Request::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

FakeEposPrinter::FakeEposPrinter(Mode mode, QObject *parent) : QTcpServer(parent), _mode(mode) {}

// Leaves the key and certificate files in the temporary directory, which is removed with this
// object, and loads both into members for the sockets to use. A false result comes with a text in
// _setupError.
bool FakeEposPrinter::makeCertificate() {
    if (!QSslSocket::supportsSsl()) {
        _setupError = QStringLiteral("no TLS backend");
        return false;
    }
    const QString keyPath = _dir.filePath(QStringLiteral("key.pem"));
    const QString certPath = _dir.filePath(QStringLiteral("cert.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certPath,
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=TM-T88VII"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // waitForFinished() also returns false when the tool could not be started, so a missing
    // openssl ends here just as a run of over 20 seconds does.
    if (!openssl.waitForFinished(20000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        _setupError = QStringLiteral("openssl failed: ") + openssl.errorString() + QLatin1Char(' ') +
                      QString::fromLocal8Bit(openssl.readAllStandardError());
        return false;
    }
    QFile keyFile(keyPath);
    QFile certFile(certPath);
    if (!keyFile.open(QIODevice::ReadOnly) || !certFile.open(QIODevice::ReadOnly)) {
        _setupError = QStringLiteral("cannot read the generated certificate");
        return false;
    }
    // The algorithm named here must match the ec key type asked of openssl above, or the key loads
    // as null.
    _key = QSslKey(keyFile.readAll(), QSsl::Ec);
    _certificate = QSslCertificate(certFile.readAll());
    if (_key.isNull() || _certificate.isNull()) {
        _setupError = QStringLiteral("the generated certificate does not load");
        return false;
    }
    return true;
}

quint16 FakeEposPrinter::start() {
    if (!_dir.isValid() || !makeCertificate())
        return 0;
    // Port 0 lets the system choose a free port, which serverPort() then reports.
    return listen(QHostAddress::LocalHost, 0) ? serverPort() : 0;
}

void FakeEposPrinter::incomingConnection(qintptr descriptor) {
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(_certificate);
    tls.setPrivateKey(_key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    socket->setSslConfiguration(tls);
    connect(socket, &QSslSocket::encrypted, this, [this] { ++_handshakes; });
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);

    if (_mode == Mode::direct) {
        // The reader is connected before the handshake starts, so it is in place when the first
        // decrypted bytes arrive.
        readHttp(socket, {});
        socket->startServerEncryption();
        return;
    }
    // Tunnel: read the plain CONNECT request, agree, then speak TLS on the same connection.
    auto buffer = std::make_shared<QByteArray>();
    // Shared because the lambda is built before connect() returns its handle, yet needs that
    // handle later to disconnect itself.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(socket, &QSslSocket::readyRead, this, [this, socket, buffer, connection] {
        *buffer += socket->readAll();
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Left connected, this handler would go on draining the socket and take the HTTP request
        // away from readHttp().
        disconnect(*connection);
        // "CONNECT printer:443 HTTP/1.1" gives "printer:443" as item 1; value() yields an empty
        // target when the line is too short.
        const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
        const QByteArray target = requestLine.value(1);
        _connectTargets.append(target);
        // The agreement has to leave as plain text, so it is written and flushed before encryption
        // starts on the same socket.
        socket->write("HTTP/1.1 200 Connection established\r\n\r\n");
        socket->flush();
        readHttp(socket, target);
        socket->startServerEncryption();
    });
}

void FakeEposPrinter::readHttp(QSslSocket *socket, QByteArray connectTarget) {
    auto buffer = std::make_shared<QByteArray>();
    auto answered = std::make_shared<bool>(false);
    connect(socket, &QSslSocket::readyRead, this,
            [this, socket, buffer, answered, connectTarget] {
                if (!socket->isEncrypted() || *answered)
                    return;
                *buffer += socket->readAll();
                // A request can arrive in several pieces: each call adds to the shared buffer and
                // returns until the headers, and further down the body, are complete.
                const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
                if (headerEnd < 0)
                    return;
                Request request;
                request.connectTarget = connectTarget;
                const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
                const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
                request.method = requestLine.value(0);
                request.target = requestLine.value(1);
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const qsizetype colon = lines[i].indexOf(':');
                    // Only the first colon splits, so "Host: printer:443" keeps "printer:443" as
                    // its value. Lines without a name before the colon are skipped.
                    if (colon > 0)
                        request.headers.append({lines[i].left(colon).trimmed(),
                                                lines[i].mid(colon + 1).trimmed()});
                }
                const qsizetype length = request.header("Content-Length").toLongLong();
                // The 4 is the blank line that ends the headers: with headerEnd 120 and a length
                // of 50, the buffer must hold 174 bytes. Without a Content-Length the length is 0
                // and the body stays empty.
                if (buffer->size() - headerEnd - 4 < length)
                    return;
                request.body = buffer->mid(headerEnd + 4, length);
                _requests.append(request);
                *answered = true;
                // The request is already recorded by now, so a silent printer still shows what it
                // received; the connection stays open without a reply.
                if (_silent)
                    return;
                QByteArray reply = "HTTP/1.1 " + QByteArray::number(_status) + " Printer\r\n";
                reply += "Content-Type: text/xml; charset=utf-8\r\n";
                reply += "Content-Length: " + QByteArray::number(_body.size()) + "\r\n";
                reply += "Connection: close\r\n\r\n";
                reply += _body;
                socket->write(reply);
                // Pending data is still written before the socket closes, so the reply is not cut
                // off.
                socket->disconnectFromHost();
            });
}
