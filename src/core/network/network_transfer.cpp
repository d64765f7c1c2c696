#include "core/network/network_transfer.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace {

// Watches a running reply and aborts it when a limit passes, remembering which one.
class TimeoutWatch : public QObject {
public:
    TimeoutWatch(QNetworkReply *reply, const TransferLimits &limits) : QObject(reply), _reply(reply) {
        _phase.setSingleShot(true);
        _total.setSingleShot(true);
        connect(&_phase, &QTimer::timeout, this, [this] { fire(_phaseKind); });
        connect(&_total, &QTimer::timeout, this, [this] { fire(TransferTimeout::Total); });
        if (limits.total)
            _total.start(*limits.total);
        _receiveLimit = limits.receive;
        if (limits.connect) {
            _phaseKind = TransferTimeout::Connect;
            _phase.start(*limits.connect);
        }
        connect(reply, &QNetworkReply::requestSent, this, &TimeoutWatch::startReceiving);
        connect(reply, &QNetworkReply::metaDataChanged, this, &TimeoutWatch::startReceiving);
        connect(reply, &QNetworkReply::readyRead, this, &TimeoutWatch::startReceiving);
        connect(reply, &QNetworkReply::downloadProgress, this, &TimeoutWatch::startReceiving);
    }

    TransferTimeout fired() const { return _fired; }

private:
    void startReceiving() {
        if (_receiveLimit) {
            _phaseKind = TransferTimeout::Receive;
            _phase.start(*_receiveLimit);
        } else {
            _phase.stop();
        }
    }
    void fire(TransferTimeout kind) {
        if (_fired != TransferTimeout::None)
            return;
        _fired = kind;
        _reply->abort();
    }

    QNetworkReply *_reply;
    QTimer _phase;
    QTimer _total;
    TransferTimeout _phaseKind = TransferTimeout::None;
    std::optional<std::chrono::milliseconds> _receiveLimit;
    TransferTimeout _fired = TransferTimeout::None;
};

// Waits until the reply finishes or is destroyed, whichever comes first; true when it finished.
// QNetworkAccessManager's destructor deletes its running replies without `finished`, and QCoro's
// own awaiter waits for `finished` only: the waiting coroutine, and every caller above it, would
// never end (their frames were lost). Resumes directly, as QCoro's awaiter does.
class ReplyEnd {
public:
    explicit ReplyEnd(QNetworkReply *reply) : _reply(reply) {}

    bool await_ready() const noexcept { return _reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> waiter) {
        _finished = QObject::connect(_reply, &QNetworkReply::finished, [this, waiter] { end(waiter); });
        _destroyed = QObject::connect(_reply, &QObject::destroyed, [this, waiter] {
            _gone = true;
            end(waiter);
        });
    }
    bool await_resume() const noexcept { return !_gone; }

private:
    void end(std::coroutine_handle<> waiter) {
        // Only once: the reply that finished is deleted later, and the waiter is gone by then.
        QObject::disconnect(_finished);
        QObject::disconnect(_destroyed);
        waiter.resume();
    }

    QNetworkReply *_reply;
    QMetaObject::Connection _finished;
    QMetaObject::Connection _destroyed;
    bool _gone = false;
};

// The dedicated verbs, not sendCustomRequest: custom requests never emit requestSent, and the
// receive limit starts from that signal.
QNetworkReply *start(QNetworkAccessManager &network, const QNetworkRequest &request,
                     const QByteArray &verb, const QByteArray &body) {
    if (verb == "GET")
        return network.get(request);
    if (verb == "POST")
        return network.post(request, body);
    if (verb == "PUT")
        return network.put(request, body);
    if (verb == "DELETE")
        return network.deleteResource(request);
    return network.sendCustomRequest(request, verb, body);
}

} // namespace

void decodeReplyBody(HttpReply &reply, bool decodeSuccess) {
    const bool json = reply.header("Content-Type").contains("json");
    if (json) // room for the parser to read past the end, so it needs no copy of the body
        reply.body.reserve(reply.body.size() + jsonParserPadding);
    if (decodeSuccess || reply.statusCode < 200 || reply.statusCode > 299) {
        Json decoded;
        if (json)
            decoded = JsonText::tryParse(reply.body);
        reply.data = decoded.is_discarded() || !json ? Json(reply.body.toStdString()) : std::move(decoded);
    }
}

QUrl joinUrl(const QString &baseUrl, const QString &pathAndQuery) {
    return QUrl::fromEncoded((baseUrl + pathAndQuery).toUtf8(), QUrl::StrictMode);
}

QCoro::Task<TransferResult> transfer(QNetworkAccessManager &network, QNetworkRequest request,
                                     QByteArray verb, QByteArray body, TransferLimits limits,
                                     bool decodeSuccess) {
    // A redirect is never followed: Qt would send the same headers (the bearer token) and a POST
    // body (a password) to whatever host the reply names, and its answer would be taken as our
    // backend's. The 3xx arrives as a reply with its status, which every caller treats as a
    // failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The reply belongs to the access manager; it is released with deleteLater once read.
    QNetworkReply *reply = start(network, request, verb, body);
    auto *watch = new TimeoutWatch(reply, limits);
    auto sslFailure = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                     [sslFailure](const QList<QSslError> &) { *sslFailure = true; });

    TransferResult result;
    if (!co_await ReplyEnd(reply)) {
        // Deleted with its access manager while running: nothing of it is left to read.
        result.error = QNetworkReply::OperationCanceledError;
        result.errorText = QStringLiteral("Operation canceled");
        co_return result;
    }

    result.timeout = watch->fired();
    result.sslFailure = *sslFailure;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Aborted or closed after its head came (the services closing at the end of the run): what
    // came of the body is gone with the device, and reading it would pass for an empty body.
    const bool cancelled = !reply->isOpen() || reply->error() == QNetworkReply::OperationCanceledError;
    if (cancelled && result.timeout == TransferTimeout::None) {
        result.error = QNetworkReply::OperationCanceledError;
        result.errorText = QStringLiteral("Operation canceled");
    } else if (status.isValid() && result.timeout == TransferTimeout::None) {
        HttpReply r;
        r.statusCode = status.toInt();
        r.headers = reply->rawHeaderPairs();
        r.body = reply->readAll();
        decodeReplyBody(r, decodeSuccess);
        result.reply = std::move(r);
    } else {
        result.error = reply->error();
        result.errorText = reply->errorString();
    }
    reply->deleteLater();
    co_return result;
}
