#pragma once

#include "core/services/payment/zvt/zvt_frame.h"
#include "core/services/payment/zvt/zvt_receive_buffer.h"

#include <QAbstractSocket>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

class QTcpSocket;
class ZvtInbox;

// One TCP connection to a ZVT terminal. Received bytes are cut into frames (ZvtReceiveBuffer)
// and handed to the operation that runs; what arrives while none runs waits until the next
// operation starts, which drops it (frames from before a request are never its answer).
//
// Every operation may outlive the socket: dispose() or deleting the socket ends a waiting
// operation as if the terminal had closed the connection.
class ZvtSocket : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultConnectTimeout{5000};
    static constexpr std::chrono::milliseconds defaultExchangeTimeout{4000};
    static constexpr std::chrono::milliseconds defaultTransactionTimeout{90000};

    ZvtSocket(QString host, int port, QObject *parent = nullptr);
    ~ZvtSocket() override;

    QString host() const { return _host; }
    int port() const { return _port; }
    bool isConnected() const;

    // Opens the connection (nothing to do when it is open). A refused connection, or none
    // within `limit`, throws ZvtError.
    QCoro::Task<> connect(std::chrono::milliseconds limit = defaultConnectTimeout);

    // One request and its first answer: sends `request`, waits at most `limit` for a frame and
    // acknowledges it unless it is the terminal's acknowledgement. Nothing in time, or a closed
    // connection: nothing. A connection error throws ZvtError; no connection throws
    // ZvtStateError.
    QCoro::Task<std::optional<ZvtFrame>> exchange(ZvtFrame request,
                                                 std::chrono::milliseconds limit = defaultExchangeTimeout);

    // After an accepted command: waits at most `limit` for the frame that ends what the
    // terminal runs (06 0F or 06 1E), acknowledging it and every frame before it except an
    // acknowledgement. Nothing in time, or a closed connection: nothing.
    QCoro::Task<std::optional<ZvtFrame>> awaitEnd(std::chrono::milliseconds limit);

    // One transaction: sends `request` and returns the frame that ends it, or nothing when
    // `limit` passes first (not extended by intermediate messages) or the connection closes.
    // Every frame but an acknowledgement is acknowledged. Until the terminal has acknowledged
    // this request, an end frame belongs to something earlier and is dropped, and a refusal
    // (class 84) is the answer. A connection error throws ZvtError.
    QCoro::Task<std::optional<ZvtFrame>> runTransaction(
        ZvtFrame request, std::chrono::milliseconds limit = defaultTransactionTimeout);

    // Drops partial bytes and every frame nobody has read (before a sale).
    void clearPending();
    // Closes the connection at once and ends every waiting operation.
    void dispose();

private:
    void onReadyRead();
    void onError(QAbstractSocket::SocketError error);
    void onDisconnected();
    void send(const QByteArray &bytes);
    void dropTcp(bool abort = true);
    static QCoro::Task<bool> flushed(std::shared_ptr<ZvtInbox> inbox, std::chrono::milliseconds limit);

    QString _host;
    int _port;
    QTcpSocket *_tcp = nullptr; // a child; deleted later so its own signals may still run
    ZvtReceiveBuffer _buffer;
    std::shared_ptr<ZvtInbox> _inbox;
};
