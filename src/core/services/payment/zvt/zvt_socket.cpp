/*
 * Runs the request and answer dialogue with a ZVT terminal over one TCP connection, as coroutines
 * fed by Qt signals. The signal handlers gather bytes in the buffer, push finished frames into the
 * inbox and notify it; the waiting coroutine wakes and looks at error, frames, closure and
 * deadline in that order. Operations hold the inbox by shared_ptr and the socket by QPointer, so
 * they can finish after the socket is gone. connect() has to succeed before a request can be sent,
 * and it starts a new inbox, while dropping a connection closes the inbox and so ends its waiters.
 */
#include "core/services/payment/zvt/zvt_socket.h"

#include "core/services/payment/zvt/zvt_commands.h"
#include "core/services/payment/zvt/zvt_error.h"
#include "core/services/payment/zvt/zvt_inbox.h"
#include "core/utils/log.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QTcpSocket>
#include <algorithm>
#include <utility>

namespace {
const QString zvtSocketComponent = QStringLiteral("ZvtSocket");
void zvtSocketLog(const QString &message) { Log::line(zvtSocketComponent, message); }
} // namespace

ZvtSocket::ZvtSocket(QString host, int port, QObject *parent)
    : QObject(parent), _host(std::move(host)), _port(port), _inbox(std::make_shared<ZvtInbox>()) {}

ZvtSocket::~ZvtSocket() { dispose(); }

bool ZvtSocket::isConnected() const {
    return _tcp && _tcp->state() == QAbstractSocket::ConnectedState && !_inbox->closed;
}

QCoro::Task<> ZvtSocket::connect(std::chrono::milliseconds limit) {
    if (isConnected())
        co_return;
    // Closes the old inbox before a new one is made, so an operation still waiting on the old
    // connection ends instead of hanging.
    dropTcp();
    zvtSocketLog(QStringLiteral("Connecting to %1:%2").arg(_host).arg(_port));
    _buffer.clear();
    _inbox = std::make_shared<ZvtInbox>();
    auto inbox = _inbox;
    QPointer<ZvtSocket> self(this);

    _tcp = new QTcpSocket(this);
    QTcpSocket *tcp = _tcp;
    QObject::connect(tcp, &QTcpSocket::readyRead, this, &ZvtSocket::onReadyRead);
    QObject::connect(tcp, &QTcpSocket::errorOccurred, this, &ZvtSocket::onError);
    QObject::connect(tcp, &QTcpSocket::disconnected, this, &ZvtSocket::onDisconnected);
    QObject::connect(tcp, &QTcpSocket::connected, inbox.get(), &ZvtInbox::notify);
    // The inbox is the context object, so the connection ends with it and the raw pointer in the
    // lambda cannot outlive it. Of 10 bytes sent, a report of 4 leaves 6 unflushed; the count
    // never goes below 0.
    QObject::connect(tcp, &QTcpSocket::bytesWritten, inbox.get(), [inbox = inbox.get()](qint64 count) {
        inbox->unflushed = std::max<qint64>(0, inbox->unflushed - count);
        inbox->notify();
    });
    tcp->connectToHost(_host, quint16(_port));

    const QDeadlineTimer deadline(limit);
    // The order of the tests matters: after a wait the socket object may be gone, and tcp may only
    // be touched while it is still the current connection.
    while (self && _tcp == tcp && tcp->state() != QAbstractSocket::ConnectedState && !inbox->error &&
           !inbox->closed && !deadline.hasExpired())
        co_await inbox->waitForNews(deadline);

    if (!self || inbox->closed)
        throw ZvtError(QStringLiteral("Connection to the terminal was closed while connecting"));
    if (tcp->state() == QAbstractSocket::ConnectedState && !inbox->error)
        co_return;
    // The error text wins over the timeout text; with a limit of 5000 and no error the reason
    // reads "no connection within 5000 ms".
    const QString reason =
        inbox->error.value_or(QStringLiteral("no connection within %1 ms").arg(limit.count()));
    dropTcp();
    throw ZvtError(QStringLiteral("Cannot connect to %1:%2: %3").arg(_host).arg(_port).arg(reason));
}

void ZvtSocket::onReadyRead() {
    if (!_tcp)
        return;
    _buffer.append(_tcp->readAll());
    const QList<ZvtFrame> frames = _buffer.takeFrames();
    // All frames are queued before the single notify, so a woken operation finds everything this
    // read completed.
    for (const ZvtFrame &frame : frames)
        _inbox->push(frame);
    if (!frames.isEmpty())
        _inbox->notify();
}

void ZvtSocket::onError(QAbstractSocket::SocketError error) {
    // The terminal hanging up is the end of the stream, reported by onDisconnected.
    if (error == QAbstractSocket::RemoteHostClosedError || !_tcp)
        return;
    const QString text = _tcp->errorString();
    zvtSocketLog(QStringLiteral("Socket error: ") + text);
    _inbox->error = text;
    _inbox->notify();
}

void ZvtSocket::onDisconnected() {
    zvtSocketLog(QStringLiteral("Socket closed by terminal"));
    // Bytes that came with the close still count.
    onReadyRead();
    dropTcp(false); // inside the connection's own signal: no abort, only a later delete
}

void ZvtSocket::send(const QByteArray &bytes) {
    if (!_tcp)
        return;
    // Counted before the write, so that the bytesWritten reports have something to subtract from.
    _inbox->unflushed += bytes.size();
    _tcp->write(bytes);
}

void ZvtSocket::dropTcp(bool abort) {
    if (_tcp) {
        // The member is cleared and the signals are cut before abort(), which would otherwise emit
        // disconnected and run onDisconnected() in the middle of this drop.
        QTcpSocket *tcp = std::exchange(_tcp, nullptr);
        QObject::disconnect(tcp, nullptr, this, nullptr);
        QObject::disconnect(tcp, nullptr, _inbox.get(), nullptr);
        if (abort)
            tcp->abort();
        tcp->deleteLater();
    }
    // Set even when there was no connection. Frames already queued stay in the inbox, so a waiting
    // operation can still read them before it sees the closure.
    _inbox->closed = true;
    _inbox->notify();
}

void ZvtSocket::clearPending() {
    _buffer.clear();
    _inbox->frames.clear();
    // A leftover error would otherwise be thrown by the next operation, although it belongs to an
    // earlier one.
    _inbox->error.reset();
}

void ZvtSocket::dispose() {
    _buffer.clear();
    _inbox->frames.clear();
    dropTcp();
}

// Static and given its own share of the inbox, so it touches no member of a socket that may be
// deleted during the wait. A closed or broken connection ends the wait early, with false if bytes
// are left.
QCoro::Task<bool> ZvtSocket::flushed(std::shared_ptr<ZvtInbox> inbox, std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    while (inbox->unflushed > 0 && !inbox->closed && !inbox->error && !deadline.hasExpired())
        co_await inbox->waitForNews(deadline);
    co_return inbox->unflushed == 0;
}

QCoro::Task<std::optional<ZvtFrame>> ZvtSocket::exchange(ZvtFrame request, std::chrono::milliseconds limit) {
    if (!isConnected())
        throw ZvtStateError();
    auto inbox = _inbox;
    QPointer<ZvtSocket> self(this);
    inbox->frames.clear(); // listening starts here: nothing from before answers this request
    const QDeadlineTimer deadline(limit);
    send(request.encode());

    while (true) {
        // Taking the error out of the inbox reports it once; a later operation does not throw it
        // again.
        if (inbox->error)
            throw ZvtError(*std::exchange(inbox->error, std::nullopt));
        // Frames are read before closure and deadline are tested, so an answer that arrived
        // together with the close still counts.
        if (std::optional<ZvtFrame> answer = inbox->take()) {
            if (!Zvt::isAck(*answer) && self) {
                self->send(Zvt::buildAck().encode());
                // The caller gets the answer only after the acknowledgement has left or this wait
                // gave up. The wait has a limit of its own: with 4000 ms, an answer after 3900 ms
                // can be followed by up to 4000 ms more.
                co_await flushed(inbox, limit);
            }
            co_return answer;
        }
        if (inbox->closed || deadline.hasExpired())
            co_return std::nullopt;
        co_await inbox->waitForNews(deadline);
    }
}

// Does not clear the queue, unlike the operations that send a request: the end frame may have
// arrived right behind the acknowledgement that exchange() took.
QCoro::Task<std::optional<ZvtFrame>> ZvtSocket::awaitEnd(std::chrono::milliseconds limit) {
    auto inbox = _inbox;
    QPointer<ZvtSocket> self(this);
    const QDeadlineTimer deadline(limit);
    while (true) {
        if (inbox->error)
            throw ZvtError(*std::exchange(inbox->error, std::nullopt));
        while (std::optional<ZvtFrame> frame = inbox->take()) {
            if (Zvt::isAck(*frame))
                continue;
            if (self)
                self->send(Zvt::buildAck().encode());
            if (Zvt::isTransactionEnd(*frame))
                co_return frame;
        }
        if (inbox->closed || deadline.hasExpired())
            co_return std::nullopt;
        co_await inbox->waitForNews(deadline);
    }
}

QCoro::Task<std::optional<ZvtFrame>> ZvtSocket::runTransaction(ZvtFrame request,
                                                              std::chrono::milliseconds limit) {
    if (!isConnected())
        throw ZvtStateError();
    auto inbox = _inbox;
    QPointer<ZvtSocket> self(this);
    inbox->frames.clear();
    const QDeadlineTimer deadline(limit);
    send(request.encode());

    // Decides whom an end frame belongs to. If 06 0F is queued ahead of the acknowledgement, it is
    // acknowledged, logged and dropped; the 06 0F that follows the acknowledgement is returned.
    bool accepted = false; // the terminal acknowledged this request
    while (true) {
        if (inbox->error)
            throw ZvtError(*std::exchange(inbox->error, std::nullopt));
        while (std::optional<ZvtFrame> frame = inbox->take()) {
            if (Zvt::isAck(*frame)) {
                accepted = true;
                continue;
            }
            if (self)
                self->send(Zvt::buildAck().encode());
            if (accepted) {
                if (Zvt::isTransactionEnd(*frame))
                    co_return frame;
            } else if (Zvt::isNegativeAck(*frame)) {
                co_return frame;
            } else if (Zvt::isTransactionEnd(*frame)) {
                zvtSocketLog(QStringLiteral("Dropping %1 from before this request").arg(frame->commandText()));
            }
        }
        if (inbox->closed || deadline.hasExpired())
            co_return std::nullopt;
        co_await inbox->waitForNews(deadline);
    }
}
