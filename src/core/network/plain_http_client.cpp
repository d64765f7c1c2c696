/*
 * Sends requests to one configured backend and turns transport results into replies or exceptions.
 * The request calls all end in send(), which builds the request, picks the shared access manager
 * or a send-once connection, and throws when no reply came. The JSON and body helpers then demand
 * status 200 before they use the body. Once close() has run, its flag makes send() throw before it
 * builds anything.
 */
#include "core/network/plain_http_client.h"

#include "core/config/api_config.h"
#include "core/network/app_error.h"
#include "core/network/request_failure.h"
#include "core/network/send_once_transfer.h"
#include "core/utils/json.h"

#include <QNetworkAccessManager>

PlainHttpClient::PlainHttpClient(const ApiConfig &config, QObject *parent)
    : QObject(parent), _config(config), _network(new QNetworkAccessManager(this)),
      _sendOnce(new SendOnceConnections(this)) {}

QCoro::Task<HttpReply> PlainHttpClient::request(QByteArray verb, QString pathAndQuery,
                                                QByteArray body, Limit limit, bool sendOnce) {
    co_return co_await send(verb, pathAndQuery, body, limit, true, sendOnce);
}

QCoro::Task<HttpReply> PlainHttpClient::send(QByteArray verb, QString pathAndQuery, QByteArray body,
                                             Limit limit, bool decodeSuccess, bool sendOnce) {
    if (_closed)
        throw SocketFailure(QStringLiteral("Operation canceled"), QNetworkReply::OperationCanceledError);
    QNetworkRequest request(joinUrl(_config.baseUrl(), pathAndQuery));
    for (const auto &[name, value] : ApiClient::authHeaders(_config))
        request.setRawHeader(name, value);

    // Only the total is set, so the limit spans connecting, sending and receiving together.
    const TransferLimits limits{{}, {}, limit};
    // Not one conditional expression over both awaits: GCC 12 destroys its result twice.
    TransferResult result;
    if (sendOnce) {
        QCoro::Task<TransferResult> sending = transferOnce(request, verb, body, limits, decodeSuccess, _sendOnce);
        result = co_await std::move(sending);
    } else
        result = co_await transfer(*_network, request, verb, body, limits, decodeSuccess);
    if (result.reply)
        co_return *result.reply;
    // Checked before the general error because a timed-out transfer also carries an error code. A
    // limit of 1500 ms reads as 1.5 s.
    if (result.timeout != TransferTimeout::None)
        throw TimeoutError(QStringLiteral("Zeitüberschreitung nach %1 s")
                               .arg(limit ? limit->count() / 1000.0 : 0.0));
    throw SocketFailure(result.errorText, result.error);
}

void PlainHttpClient::close() {
    // Set before the aborts: an abort can resume a waiting caller at once, and a new request made
    // from there must already be refused.
    _closed = true;
    _sendOnce->abortAll();
    for (QNetworkReply *reply : _network->findChildren<QNetworkReply *>())
        reply->abort();
}

void PlainHttpClient::requireOk(const HttpReply &reply, const QString &action) {
    // Other 2xx codes fail too: 204 for the action "load rooms" throws "Failed to load rooms:
    // 204".
    if (reply.statusCode != 200)
        throw ServiceError(QStringLiteral("Failed to %1: %2").arg(action).arg(reply.statusCode), reply.statusCode);
}

QCoro::Task<Json> PlainHttpClient::expectOk(QByteArray verb, QString pathAndQuery,
                                                  QByteArray body, QString action, Limit limit) {
    // The body is parsed here, strictly, and only here.
    const HttpReply reply = co_await send(verb, pathAndQuery, body, limit, false);
    requireOk(reply, action);
    // Parsed after the status check, so a 502 with an HTML page is reported by its status, not as
    // bad JSON.
    co_return JsonText::parse(reply.body);
}

QCoro::Task<QByteArray> PlainHttpClient::getBody(QString pathAndQuery, QString action, Limit limit) {
    HttpReply reply = co_await send("GET", pathAndQuery, {}, limit, false);
    requireOk(reply, action);
    co_return std::move(reply.body);
}

QCoro::Task<Json> PlainHttpClient::getJson(QString pathAndQuery, QString action, Limit limit) {
    co_return co_await expectOk("GET", pathAndQuery, {}, action, limit);
}

QCoro::Task<Json> PlainHttpClient::postJson(QString path, Json body, QString action, Limit limit) {
    co_return co_await expectOk("POST", path, JsonText::dump(body), action, limit);
}

