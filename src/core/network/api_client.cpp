/*
 * Sends the app's backend requests and turns each outcome into a reply or a RequestFailure. get,
 * post and deleteResource all end in send, which builds the request from the current configuration
 * and hands it to one of two transfers: the shared access manager, or a send-once transfer tied to
 * an owner object. After close() every request is refused, and those still running are ended
 * through the manager's replies and that owner.
 */
#include "core/network/api_client.h"

#include "core/config/api_config.h"
#include "core/network/request_failure.h"
#include "core/network/send_once_transfer.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>

namespace {

const QByteArray jsonType = "application/json";

// Sorts a transfer that brought no reply. The order matters: a timeout wins over any error the
// result also carries, and a certificate failure is told apart before the general connection
// errors.
RequestFailureKind kindOf(const TransferResult &result) {
    switch (result.timeout) {
    case TransferTimeout::Connect:
        return RequestFailureKind::ConnectionTimeout;
    case TransferTimeout::Receive:
    case TransferTimeout::Total:
        return RequestFailureKind::ReceiveTimeout;
    case TransferTimeout::None:
        break;
    }
    if (result.sslFailure || result.error == QNetworkReply::SslHandshakeFailedError)
        return RequestFailureKind::BadCertificate;
    if (result.error == QNetworkReply::OperationCanceledError)
        return RequestFailureKind::Cancelled;
    if (isSocketLevelError(result.error) || result.error == QNetworkReply::TimeoutError)
        return RequestFailureKind::ConnectionError;
    return RequestFailureKind::Other;
}

// Expects one of the two timeout kinds; any other kind would get the receive text.
QString timeoutText(RequestFailureKind kind) {
    return kind == RequestFailureKind::ConnectionTimeout
               ? QStringLiteral("The request connection took longer than the connect timeout.")
               : QStringLiteral("The request took longer than the receive timeout.");
}

} // namespace

QString withQuery(const QString &path, const QueryList &query) {
    if (query.isEmpty())
        return path;
    QString out = path;
    // Continues a query the path already has: "/a?x=1" with the pair q, "b c" becomes
    // "/a?x=1&q=b%20c".
    out += path.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    for (qsizetype i = 0; i < query.size(); ++i) {
        if (i > 0)
            out += QLatin1Char('&');
        // Key and value are encoded separately, so a "&" or "=" inside them cannot split the
        // query.
        out += QString::fromLatin1(QUrl::toPercentEncoding(query.at(i).first)) + QLatin1Char('=') +
               QString::fromLatin1(QUrl::toPercentEncoding(query.at(i).second));
    }
    return out;
}

ApiClient::ApiClient(const ApiConfig &config, QObject *parent) : QObject(parent), _config(config) {}

ApiClient::~ApiClient() = default;

HeaderList ApiClient::authHeaders(const ApiConfig &config) {
    return {{"Content-Type", jsonType},
            {"Accept", jsonType},
            {"Authorization", "Bearer " + config.apiToken().toUtf8()}};
}

void ApiClient::setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds receive) {
    _connectTimeout = connect;
    _receiveTimeout = receive;
}

void ApiClient::close() {
    // Set before anything is ended, so a caller that resumes during the calls below and sends
    // again is refused at once.
    _closed = true;
    delete _sendOnceOwner;
    _sendOnceOwner = nullptr;
    if (_client) {
        // The manager's running replies are its children. abort() ends them with
        // OperationCanceledError, which kindOf reports as Cancelled.
        for (QNetworkReply *reply : _client->findChildren<QNetworkReply *>())
            reply->abort();
    }
}

QNetworkAccessManager &ApiClient::client() {
    if (!_client) {
        _client = new QNetworkAccessManager(this);
        _baseUrl = _config.baseUrl();
    }
    return *_client;
}

QCoro::Task<HttpReply> ApiClient::get(QString path, QueryList queryParameters, Options options) {
    co_return co_await send("GET", withQuery(path, queryParameters), {}, std::move(options));
}

QCoro::Task<HttpReply> ApiClient::post(QString path, Json body, Options options) {
    co_return co_await send("POST", path, JsonText::dump(body), std::move(options));
}

QCoro::Task<HttpReply> ApiClient::deleteResource(QString path, Options options) {
    co_return co_await send("DELETE", path, {}, std::move(options));
}

// The arguments are taken by value: they live in the coroutine's frame, where a reference could
// dangle once the request is suspended.
QCoro::Task<HttpReply> ApiClient::send(QByteArray verb, QString pathAndQuery, QByteArray body,
                                       Options options) {
    // Checked before client(), so a closed client does not build an access manager. The failure
    // has the same kind and network error as an aborted request.
    if (_closed)
        throw RequestFailure(RequestFailureKind::Cancelled, QStringLiteral("Operation canceled"), std::nullopt,
                             QNetworkReply::OperationCanceledError);
    QNetworkAccessManager &network = client();
    // Follow the configured address: a change of server reaches the very next request.
    const QString base = _config.baseUrl();
    if (base != _baseUrl)
        _baseUrl = base;

    QNetworkRequest request(joinUrl(_baseUrl, pathAndQuery));
    request.setRawHeader("Content-Type", jsonType);
    request.setRawHeader("Accept", jsonType);
    for (const auto &[name, value] : options.headers)
        request.setRawHeader(name, value);
    // Comes after the caller's headers because setRawHeader replaces an earlier value of the same
    // name. Content-Type and Accept were set before them, so options.headers can override those
    // two.
    request.setRawHeader("Authorization", "Bearer " + _config.apiToken().toUtf8());

    // The total limit starts empty and is filled in only for send-once requests, 60 seconds unless
    // changed.
    TransferLimits limits{_connectTimeout, _receiveTimeout, {}};
    if (options.sendOnce)
        limits.total = _sendOnceTotalLimit;
    // Not one conditional expression over both awaits: GCC 12 destroys its result twice.
    TransferResult result;
    if (options.sendOnce) {
        if (!_sendOnceOwner)
            _sendOnceOwner = new QObject(this);
        // close() can delete the owner while this request waits; a QPointer then turns null where
        // a plain pointer would dangle.
        const QPointer<QObject> owner(_sendOnceOwner);
        result = co_await transferOnce(request, verb, body, limits, !options.readBodyItself, owner);
    }
    else
        result = co_await transfer(network, request, verb, body, limits, !options.readBodyItself);

    // A reply here means that a status arrived, even a failing one. A 404 throws BadResponse with
    // the reply attached, so the caller can still read its body.
    if (result.reply) {
        if (result.reply->statusCode >= 200 && result.reply->statusCode <= 299)
            co_return *result.reply;
        throw RequestFailure(RequestFailureKind::BadResponse,
                             QStringLiteral("The request returned an invalid status code of %1.")
                                 .arg(result.reply->statusCode),
                             result.reply);
    }
    const RequestFailureKind kind = kindOf(result);
    const bool timedOut = kind == RequestFailureKind::ConnectionTimeout ||
                          kind == RequestFailureKind::ReceiveTimeout;
    // A timeout carries its own text and no network error; the other kinds pass on the transfer's
    // text and error code.
    throw RequestFailure(kind, timedOut ? timeoutText(kind) : result.errorText, std::nullopt,
                         timedOut ? std::nullopt : std::optional(result.error));
}
