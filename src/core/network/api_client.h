#pragma once

#include "core/network/http_reply.h"
#include "core/network/network_transfer.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <chrono>

class ApiConfig;
class QNetworkAccessManager;

using HeaderList = QList<QPair<QByteArray, QByteArray>>;
using QueryList = QList<QPair<QString, QString>>;

// What one request of ApiClient may add (ApiClient::Options). Outside the class: a default member
// value of a nested struct cannot serve the class's own default arguments.
struct ApiRequestOptions {
    // Not an aggregate: GCC 12 destroys an aggregate made inside a `co_await` expression twice,
    // and every call that leaves the options out makes one there as its default argument.
    ApiRequestOptions() = default;

    HeaderList headers; // extra headers for this request only
    // A success arrives with `body` only, for a large body read with JsonDocument: no tree of it
    // is built. Failures arrive decoded as always.
    bool readBodyItself = false;
    // A request that books or changes money: it reaches the backend at most once, never resent
    // by any layer on its own (a lost reply is an unknown outcome, see request_outcome.h).
    bool sendOnce = false;
};

// The shared HTTP client of the backend. Every request goes to the base address that ApiConfig
// gives at the moment it starts, carries "Content-Type" and "Accept" of "application/json" and
// the installation's bearer token (replacing any Authorization a caller set). Status 200..299
// resolves; anything else throws a RequestFailure of its kind. Nothing is retried.
class ApiClient : public QObject {
    Q_OBJECT
public:
    using Options = ApiRequestOptions;

    static constexpr std::chrono::milliseconds defaultConnectTimeout{30000};
    static constexpr std::chrono::milliseconds defaultReceiveTimeout{30000};
    // A send-once request that books money ends after this long however its reply trickles in:
    // the silence limit alone lets a reply that drips a byte now and then keep staff waiting for
    // minutes, with nothing said.
    static constexpr std::chrono::milliseconds defaultSendOnceTotalLimit{60000};

    explicit ApiClient(const ApiConfig &config, QObject *parent = nullptr);
    ~ApiClient() override;

    QCoro::Task<HttpReply> get(QString path, QueryList queryParameters = {}, Options options = {});
    // The body is written in its keys' order.
    QCoro::Task<HttpReply> post(QString path, Json body, Options options = {});
    // `delete` is a keyword; a query, if any, is part of the path.
    QCoro::Task<HttpReply> deleteResource(QString path, Options options = {});

    // The three headers for services on the plain HTTP client.
    static HeaderList authHeaders(const ApiConfig &config);

    // Tests shorten the limits.
    void setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds receive);
    void setSendOnceTotalLimit(std::chrono::milliseconds total) { _sendOnceTotalLimit = total; }
    // How long the client waits in silence for a reply: a backend that still holds a request the
    // client gave up on may act on it for about as long again.
    std::chrono::milliseconds receiveTimeout() const { return _receiveTimeout; }
    // The base address the client last adopted (empty before the first request).
    QString adoptedBaseUrl() const { return _baseUrl; }

    // The run is ending: every running request ends now as cancelled, while its callers still
    // exist (the access manager's destructor would delete them without a word), and every later
    // one fails at once the same way.
    void close();
    bool isClosed() const { return _closed; }

private:
    QCoro::Task<HttpReply> send(QByteArray verb, QString pathAndQuery, QByteArray body, Options options);
    QNetworkAccessManager &client();

    const ApiConfig &_config;
    QNetworkAccessManager *_client = nullptr; // built by the first request
    QString _baseUrl;
    std::chrono::milliseconds _connectTimeout = defaultConnectTimeout;
    std::chrono::milliseconds _receiveTimeout = defaultReceiveTimeout;
    std::chrono::milliseconds _sendOnceTotalLimit = defaultSendOnceTotalLimit;
    bool _closed = false;
    // The send-once requests' owner: they end when it goes (`close`).
    QObject *_sendOnceOwner = nullptr;
};

// Appends query parameters, each key and value percent-encoded.
QString withQuery(const QString &path, const QueryList &query);
