/*
 * Performs one HTTP exchange over a socket of its own, so that the request is written at most
 * once. A single loop drives it: each pass looks at the owner, writes the request when the socket
 * is ready, feeds incoming bytes to the response reader, and then checks for a finished reply, a
 * closed socket and expired deadlines before it waits for the next socket event. After the loop
 * the reader's state decides between a decoded reply, a protocol error and the socket's own error.
 */
#include "core/network/send_once_transfer.h"

#include "core/network/http_request_bytes.h"
#include "core/network/http_response_reader.h"
#include "core/utils/signal_wait.h"

#include <QDeadlineTimer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUrl>
#include <memory>

namespace {

using std::chrono::milliseconds;

// The same codes QNetworkAccessManager reports for these socket failures.
QNetworkReply::NetworkError sendOnceNetworkError(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::RemoteHostClosedError:
    // A socket that recorded no error reports UnknownSocketError; when the reply is still
    // incomplete, that is treated like a close by the peer.
    case QAbstractSocket::UnknownSocketError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::TemporaryError:
        return QNetworkReply::TemporaryNetworkFailureError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

// Any change of the socket: connected, encrypted, written, readable, closed or failed. The caller
// looks at the socket again after each.
QCoro::Task<bool> sendOnceNextEvent(QTcpSocket *socket, std::optional<milliseconds> limit) {
    // The TLS branch also waits for encryptedBytesWritten, because sendOnceAllWritten() looks at
    // the encrypted buffer and its emptying must wake the loop.
    if (auto *tls = qobject_cast<QSslSocket *>(socket))
        co_return co_await nextSignal(tls, limit, &QSslSocket::encrypted, &QSslSocket::encryptedBytesWritten,
                                      &QAbstractSocket::connected, &QIODevice::bytesWritten, &QIODevice::readyRead,
                                      &QAbstractSocket::disconnected, &QAbstractSocket::errorOccurred);
    co_return co_await nextSignal(socket, limit, &QAbstractSocket::connected, &QIODevice::bytesWritten,
                                  &QIODevice::readyRead, &QAbstractSocket::disconnected,
                                  &QAbstractSocket::errorOccurred);
}

bool sendOnceReadyToWrite(QTcpSocket *socket) {
    // A connected TLS socket is not ready yet: the request waits until the handshake has finished.
    if (auto *tls = qobject_cast<QSslSocket *>(socket))
        return tls->isEncrypted();
    return socket->state() == QAbstractSocket::ConnectedState;
}

bool sendOnceAllWritten(QTcpSocket *socket) {
    // TLS has two buffers. Plain bytes may all have been taken over while their encrypted form is
    // still queued, so both must be empty.
    if (auto *tls = qobject_cast<QSslSocket *>(socket))
        return tls->bytesToWrite() == 0 && tls->encryptedBytesToWrite() == 0;
    return socket->bytesToWrite() == 0;
}

// The nearer of two deadlines as a wait; none when both are forever.
std::optional<milliseconds> sendOnceWaitLimit(const QDeadlineTimer &a, const QDeadlineTimer &b) {
    std::optional<milliseconds> limit;
    for (const QDeadlineTimer *deadline : {&a, &b}) {
        if (deadline->isForever())
            continue;
        // Rounded up so that the wait does not end before the deadline: 0.4 ms left becomes 1 ms,
        // where truncation would give 0 and make the loop spin.
        const milliseconds left = std::chrono::ceil<milliseconds>(deadline->remainingTimeAsDuration());
        limit = limit ? std::min(*limit, left) : left;
    }
    return limit;
}

QDeadlineTimer sendOnceDeadline(const std::optional<milliseconds> &limit) {
    return limit ? QDeadlineTimer(*limit) : QDeadlineTimer(QDeadlineTimer::Forever);
}

} // namespace

QCoro::Task<TransferResult> transferOnce(QNetworkRequest request, QByteArray verb, QByteArray body,
                                         TransferLimits limits, bool decodeSuccess, QPointer<QObject> owner) {
    TransferResult result;
    // Remembered now because a null pointer later is ambiguous: it could mean that no owner was
    // given or that the owner has been destroyed.
    const bool owned = !owner.isNull();
    const QUrl url = request.url();
    const QString scheme = url.scheme().toLower();
    const QByteArray bytes = httpRequestBytes(request, verb, body);
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        result.error = QNetworkReply::ProtocolUnknownError;
        result.errorText = QStringLiteral("Protocol \"%1\" is unknown").arg(scheme);
        co_return result;
    }
    if (bytes.isEmpty()) {
        result.error = QNetworkReply::ProtocolInvalidOperationError;
        result.errorText = QStringLiteral("The request cannot be written");
        co_return result;
    }

    const bool encrypted = scheme == QLatin1String("https");
    LaterDeleted<QTcpSocket> socket(encrypted ? new QSslSocket : new QTcpSocket);
    auto sslFailure = std::make_shared<bool>(false);
    if (auto *tls = qobject_cast<QSslSocket *>(socket.get())) {
        QObject::connect(tls, &QSslSocket::sslErrors, tls, [sslFailure] { *sslFailure = true; });
        // The port in the URL wins; 443 here, and 80 below, apply only when it names none.
        tls->connectToHostEncrypted(url.host(), quint16(url.port(443)));
    } else {
        socket->connectToHost(url.host(), quint16(url.port(80)));
    }

    // The client closing ends the exchange: its socket is aborted, which wakes the wait below.
    if (owned)
        QObject::connect(owner.data(), &QObject::destroyed, socket.get(), [raw = socket.get()] { raw->abort(); });

    const QDeadlineTimer total = sendOnceDeadline(limits.total);
    // One timer serves two phases: it holds the connect limit until the request is out, then
    // startReceiving() replaces it with the receive limit. An unset limit becomes a deadline that
    // never expires.
    QDeadlineTimer phase = sendOnceDeadline(limits.connect);
    TransferTimeout phaseKind = TransferTimeout::Connect;
    bool requestWritten = false;
    bool requestGone = false;
    HttpResponseReader reader;
    // Receiving starts when the request has gone out, or earlier when the backend answers early.
    auto startReceiving = [&] {
        requestGone = true;
        phase = sendOnceDeadline(limits.receive);
        phaseKind = TransferTimeout::Receive;
    };

    for (;;) {
        if (owned && !owner) {
            // Aborted with its client: nothing more can be read.
            result.error = QNetworkReply::OperationCanceledError;
            result.errorText = QStringLiteral("Operation canceled");
            co_return result;
        }
        // The loop passes here after every event, so the flag is what keeps the request from being
        // written a second time.
        if (!requestWritten && sendOnceReadyToWrite(socket.get())) {
            socket->write(bytes);
            requestWritten = true;
        }
        if (requestWritten && !requestGone && sendOnceAllWritten(socket.get()))
            startReceiving();
        // Read before the checks for a closed socket and for time-outs, so a reply whose last
        // bytes arrive together with the close, or just at the deadline, still counts.
        if (const QByteArray incoming = socket->readAll(); !incoming.isEmpty()) {
            startReceiving(); // every byte restarts the silence
            reader.feed(incoming);
        }
        if (reader.state() != HttpResponseReader::State::Incomplete)
            break;
        if (socket->state() == QAbstractSocket::UnconnectedState) {
            reader.finish();
            break;
        }
        if (total.hasExpired() || phase.hasExpired()) {
            // When both deadlines have passed, the total is the one reported.
            result.timeout = total.hasExpired() ? TransferTimeout::Total : phaseKind;
            result.error = QNetworkReply::OperationCanceledError;
            result.errorText = QStringLiteral("Operation canceled");
            socket->abort();
            co_return result;
        }
        // The result is not needed: an event and an elapsed wait both lead back to the checks
        // above, which find out what changed.
        co_await sendOnceNextEvent(socket.get(), sendOnceWaitLimit(total, phase));
    }

    result.sslFailure = *sslFailure;
    if (reader.state() == HttpResponseReader::State::Complete) {
        HttpReply reply;
        reply.statusCode = reader.statusCode();
        reply.headers = reader.headers();
        reply.body = reader.body();
        decodeReplyBody(reply, decodeSuccess);
        result.reply = std::move(reply);
    } else if (reader.state() == HttpResponseReader::State::Malformed) {
        result.error = QNetworkReply::ProtocolFailure;
        result.errorText = QStringLiteral("The reply is not valid HTTP");
    } else {
        // Closed before the reply was whole: refused, never reached, or lost after the request went
        // out (the backend may have acted on it).
        result.error = sendOnceNetworkError(socket->error());
        result.errorText = socket->errorString();
    }
    // Comes after the error and its text have been read from the socket. The connection is dropped
    // at once and not kept for another request.
    socket->abort();
    co_return result;
}
