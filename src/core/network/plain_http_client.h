#pragma once

#include "core/network/api_client.h"
#include "core/network/http_reply.h"

#include <QCoroTask>
#include <QObject>
#include <chrono>
#include <optional>

class ApiConfig;
class SendOnceConnections;
class QNetworkAccessManager;

// The plain HTTP client and the convention of the services built on it: each request goes to
// the base address of that moment plus the path, with ApiClient::authHeaders; status 200 is the
// only success and anything else throws ServiceError("Failed to <action>: <status>"). A transport
// failure throws SocketFailure; a limit, where a service sets one, throws TimeoutError. No time-out
// of its own, no retries.
class PlainHttpClient : public QObject {
    Q_OBJECT
public:
    using Limit = std::optional<std::chrono::milliseconds>;

    explicit PlainHttpClient(const ApiConfig &config, QObject *parent = nullptr);

    // Any status; throws only for transport failures and the limit. `sendOnce`: a request that
    // books or changes money, sent over a connection of its own that never repeats it (see
    // ApiRequestOptions::sendOnce).
    QCoro::Task<HttpReply> request(QByteArray verb, QString pathAndQuery, QByteArray body = {},
                                   Limit limit = std::nullopt, bool sendOnce = false);

    // The convention: exactly 200 or "Failed to <action>: <status>"; the body decoded from JSON
    // (a body that is not JSON throws JsonReadError).
    QCoro::Task<Json> getJson(QString pathAndQuery, QString action, Limit limit = std::nullopt);
    // The same for a large body its caller reads itself: the body's text, undecoded.
    QCoro::Task<QByteArray> getBody(QString pathAndQuery, QString action, Limit limit = std::nullopt);
    QCoro::Task<Json> postJson(QString path, Json body, QString action,
                                     Limit limit = std::nullopt);

    static void requireOk(const HttpReply &reply, const QString &action);

    // The run is ending: every running request ends now as cancelled (SocketFailure), while its
    // callers still exist, and every later one fails at once the same way.
    void close();
    bool isClosed() const { return _closed; }

private:
    QCoro::Task<HttpReply> send(QByteArray verb, QString pathAndQuery, QByteArray body, Limit limit,
                                bool decodeSuccess, bool sendOnce = false);
    QCoro::Task<Json> expectOk(QByteArray verb, QString pathAndQuery, QByteArray body,
                                     QString action, Limit limit);
    const ApiConfig &_config;
    QNetworkAccessManager *_network;
    bool _closed = false;
    SendOnceConnections *_sendOnce; // ended by close()
};
