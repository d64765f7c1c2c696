#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QTemporaryDir>

// An ePOS-Print printer on 127.0.0.1 speaking HTTPS with a self-signed certificate, made at start
// with the openssl tool (no key is ever kept in the repository). It records each request and
// answers with the configured status and body, or not at all.
//
// As a tunnel it also plays an HTTP proxy: it accepts "CONNECT host:port" and then serves TLS on
// the same connection, so a client can be sent to any host name or address while every byte stays
// on 127.0.0.1.
class FakeEposPrinter : public QTcpServer {
    Q_OBJECT
public:
    enum class Mode { direct, tunnel };

    struct Request {
        QByteArray connectTarget; // "host:port" of the CONNECT line (tunnel mode)
        QByteArray method;
        QByteArray target;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray &name) const;
    };

    explicit FakeEposPrinter(Mode mode = Mode::direct, QObject *parent = nullptr);

    // The listening port, or 0. setupError() says why (e.g. no openssl tool).
    quint16 start();
    QString setupError() const { return _setupError; }
    // The self-signed certificate, for a client that is to trust it.
    QSslCertificate certificate() const { return _certificate; }

    void setReply(int status, QByteArray body) {
        _status = status;
        _body = std::move(body);
    }
    void setSilent(bool silent) { _silent = silent; }

    QList<Request> requests() const { return _requests; }
    // Connections that asked for a tunnel, TLS handshakes completed.
    QList<QByteArray> connectTargets() const { return _connectTargets; }
    int handshakes() const { return _handshakes; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    bool makeCertificate();
    void readHttp(class QSslSocket *socket, QByteArray connectTarget);

    Mode _mode;
    QTemporaryDir _dir;
    QSslCertificate _certificate;
    QSslKey _key;
    QString _setupError;
    int _status = 200;
    QByteArray _body;
    bool _silent = false;
    QList<Request> _requests;
    QList<QByteArray> _connectTargets;
    int _handshakes = 0;
};
