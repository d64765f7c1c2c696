/*
 * Answers HTTP requests on the loopback address from registered handlers that share one JSON
 * state, and spoils replies on demand. A request is converted, matched with the fault set for its
 * path, and normally passed to dispatch(), which checks the token and runs the first matching
 * route. It is then logged and announced, and after that answered, delayed, dripped, cut or left
 * silent. Routes and faults are looked up per request, so a change applies from the next request
 * on.
 */
#include "fake_backend.h"

#include <QDir>
#include <QFile>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <utility>
#include <QTimer>

// A body that is no JSON object or array gives null, which jsonObject() turns into an empty
// object. Handlers therefore see missing fields, not a parse error.
QJsonValue FakeRequest::json() const {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    return {};
}

FakeResponse FakeResponse::json(const QJsonValue &value, int status) {
    QByteArray text;
    if (value.isObject())
        text = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        text = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else {
        // QJsonDocument takes an object or array at the top, so a plain value is wrapped and the
        // brackets are cut off again: true becomes [true], then true.
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        text = wrapped.mid(1, wrapped.size() - 2);
    }
    return {status, text, "application/json"};
}

FakeResponse FakeResponse::error(int status, const QString &message) {
    return json(QJsonObject{{QStringLiteral("error"), message}}, status);
}

// The empty content type tells reply() to send the status without a body.
FakeResponse FakeResponse::empty(int status) { return {status, {}, {}}; }

FakeResponse FakeResponse::bytes(const QByteArray &body, const QByteArray &contentType, int status) {
    return {status, body, contentType};
}

FakeBackend::FakeBackend(const QString &token, QObject *parent)
    : QAbstractHttpServer(parent), _token(token) {}

FakeBackend::~FakeBackend() = default;

QString FakeBackend::generateToken() {
    QString token;
    for (int i = 0; i < 128; ++i)
        token += QLatin1Char("0123456789abcdef"[QRandomGenerator::system()->bounded(16)]);
    return token;
}

quint16 FakeBackend::start(quint16 port) {
    // listen() returns 0 on failure, and baseUrl() is of use only after a successful start.
    _port = listen(QHostAddress::LocalHost, port);
    return _port;
}

QString FakeBackend::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(_port); }

namespace {
// The leading slash gives an empty first segment, for patterns and paths alike. A trailing slash
// adds an empty last one, so "/a/" does not match the pattern "/a".
QStringList segmentsOf(const QString &path) { return path.split(QLatin1Char('/')); }
} // namespace

void FakeBackend::route(const QByteArray &method, const QString &pattern, Handler handler) {
    Route r;
    r.method = method;
    QString p = pattern;
    if (p.endsWith(QLatin1String("/*"))) {
        r.rest = true;
        p.chop(2);
    }
    r.segments = segmentsOf(p);
    r.handler = std::move(handler);
    // dispatch() takes the first match, so prepending lets a test override a route installed
    // earlier.
    _routes.prepend(std::move(r));
}

// No method is stored: the path is open for all of them.
void FakeBackend::allowWithoutToken(const QString &pattern) {
    QString p = pattern;
    const bool rest = p.endsWith(QLatin1String("/*"));
    if (rest)
        p.chop(2);
    _openPatterns.append({segmentsOf(p), rest});
}

// The key is the exact decoded path without the query, not a pattern. Both tables are written
// together, so a new fault does not inherit the method of the one it replaces.
void FakeBackend::setFault(const QString &path, const FakeFault &fault, const QByteArray &method) {
    _faults.insert(path, fault);
    _faultMethods.insert(path, method);
}
void FakeBackend::clearFault(const QString &path) {
    _faults.remove(path);
    _faultMethods.remove(path);
}

QList<FakeRequest> FakeBackend::requestsTo(const QString &path) const {
    QList<FakeRequest> out;
    for (const FakeRequest &r : _log) {
        if (r.path == path)
            out.append(r);
    }
    return out;
}

bool FakeBackend::loadFixtures(const QString &folder) {
    const QDir dir(folder);
    bool allRead = dir.exists();
    for (const QString &name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        const QJsonDocument document =
            file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()) : QJsonDocument();
        // A file that could not be opened and one with broken JSON both arrive here as an empty
        // document.
        if (!document.isObject()) {
            allRead = false;
            continue;
        }
        const QJsonObject o = document.object();
        for (auto it = o.begin(); it != o.end(); ++it)
            _state.insert(it.key(), it.value());
    }
    return allRead;
}

bool FakeBackend::matches(const QStringList &segments, bool rest, const QStringList &path,
                          QHash<QString, QString> *params) {
    if (rest ? path.size() < segments.size() : path.size() != segments.size())
        return false;
    QHash<QString, QString> found;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString &s = segments.at(i);
        // An empty path segment fails here and then differs from ":id" below, so a parameter is
        // never empty.
        if (s.startsWith(QLatin1Char(':')) && !path.at(i).isEmpty())
            found.insert(s.mid(1), path.at(i));
        else if (s != path.at(i))
            return false;
    }
    if (rest)
        found.insert(QStringLiteral("*"), QStringList(path.mid(segments.size())).join(QLatin1Char('/')));
    // Written on success only, so routes that fail to match leave no parameters behind.
    if (params)
        *params = found;
    return true;
}

void FakeBackend::actOnHeld() {
    // The list is emptied before the handlers run, so a second call does not act on the same
    // requests again.
    const QList<FakeRequest> held = std::exchange(_held, {});
    for (FakeRequest request : held)
        dispatch(request);
}

FakeResponse FakeBackend::dispatch(FakeRequest &request) {
    const QStringList path = segmentsOf(request.path);
    bool open = false;
    for (const auto &[segments, rest] : _openPatterns)
        open = open || matches(segments, rest, path, nullptr);
    // The token comes before the route search: without it an unknown path gives 401, not 404.
    if (!open && request.header("authorization") != "Bearer " + _token.toUtf8())
        return FakeResponse::error(401, QStringLiteral("Unauthorized"));
    for (const Route &r : _routes) {
        // A known path with another method is passed over too and ends in the 404.
        if (r.method == request.method && matches(r.segments, r.rest, path, &request.params))
            return r.handler(request);
    }
    return FakeResponse::error(404, QStringLiteral("Not found"));
}

bool FakeBackend::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    FakeRequest r;
    static const QHash<QHttpServerRequest::Method, QByteArray> verbs{
        {QHttpServerRequest::Method::Get, "GET"},       {QHttpServerRequest::Method::Post, "POST"},
        {QHttpServerRequest::Method::Put, "PUT"},       {QHttpServerRequest::Method::Delete, "DELETE"},
        {QHttpServerRequest::Method::Patch, "PATCH"},   {QHttpServerRequest::Method::Head, "HEAD"},
        {QHttpServerRequest::Method::Options, "OPTIONS"}};
    r.method = verbs.value(request.method(), "OTHER");
    // Decoding turns %2F into a slash, which then splits a segment; rawPath keeps the difference.
    r.path = request.url().path(QUrl::FullyDecoded);
    r.rawPath = request.url().path(QUrl::FullyEncoded);
    r.rawQuery = request.url().query(QUrl::FullyEncoded);
    r.query = QUrlQuery(request.url());
    // Lower-case names match the lookup in FakeRequest::header().
    for (const auto &[name, value] : request.headers())
        r.headers.insert(name.toLower(), value);
    r.body = request.body();

    // Shared, because a responder cannot be copied, yet timer callbacks and _silent have to keep
    // it.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    // A path without a fault gets a default FakeFault, which changes nothing.
    FakeFault fault = _faults.value(r.path);
    if (const QByteArray method = _faultMethods.value(r.path); !method.isEmpty() && method != r.method)
        fault = FakeFault();
    FakeResponse response;
    // Holding wins over acting late, and both over acting now. A fault with a status but without
    // actFirst runs no handler, so the state stays untouched.
    if (fault.heldForTheTest) {
        _held.append(r);
    } else if (fault.actAfterMs > 0) {
        // Acts later on a copy of the request, whatever the caller did meanwhile.
        QTimer::singleShot(fault.actAfterMs, this, [this, r]() mutable { dispatch(r); });
    } else if (fault.status == 0 || fault.actFirst) {
        response = dispatch(r); // state changes happen now, even when the reply is delayed or lost
    }
    // Replaces the handler's reply, but what the handler did to the state remains.
    if (fault.status != 0)
        response = {fault.status, fault.body, fault.contentType};
    // Logged after dispatch(), so the entry carries the route's params; a held or late request is
    // logged without them. Listeners to the signal find the state already changed, but no reply
    // sent.
    _log.append(r);
    emit requestReceived(r);

    // Silence and cuts win over dripping, and dripping over a delay; a fault with several of them
    // gets the first.
    if (fault.noReply || fault.cut != FakeFault::Cut::none) {
        _silent.append(responder);
        // After the server is done with the request: it still reads from the socket now.
        QPointer<QTcpSocket> alive(socket);
        if (fault.cut != FakeFault::Cut::none)
            QTimer::singleShot(0, this, [alive, cut = fault.cut, response] {
                if (alive && cut == FakeFault::Cut::beforeReply)
                    alive->abort();
                else if (alive)
                    cutReply(alive, response);
            });
        return true;
    }
    if (fault.dripMs > 0) {
        _silent.append(responder); // the reply is written by hand below
        dripReply(socket, response, fault.dripMs);
        return true;
    }
    if (fault.delayMs > 0) {
        // The client may hang up while the reply waits, so the socket is checked again before
        // writing.
        QPointer<QTcpSocket> alive(socket);
        QTimer::singleShot(fault.delayMs, this, [this, responder, response, alive] {
            if (alive)
                reply(responder, response);
        });
        return true;
    }
    reply(responder, response);
    return true;
}

void FakeBackend::reply(std::shared_ptr<QHttpServerResponder> responder, const FakeResponse &response) {
    const auto status = static_cast<QHttpServerResponder::StatusCode>(response.status);
    if (response.contentType.isEmpty())
        responder->write(status);
    else
        responder->write(response.body, {{"Content-Type", response.contentType}}, status);
}

// An empty body could not be cut in half, so a 12-byte one stands in: the head announces 12 bytes
// and 6 follow.
void FakeBackend::cutReply(QTcpSocket *socket, const FakeResponse &response) {
    // The head promises the whole body; half of it comes, then the connection ends.
    const QByteArray body = response.body.isEmpty() ? QByteArray("{\"id\":\"cut\"}") : response.body;
    socket->write("HTTP/1.1 " + QByteArray::number(response.status) + " OK\r\nContent-Type: " +
                  response.contentType + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" +
                  body.left(body.size() / 2));
    // Unlike abort(), this still sends what was written before closing.
    socket->disconnectFromHost();
}

// The head is dripped as well: 200 bytes in all at 10 ms take about two seconds. The bytes bypass
// the responder, so the head is built by hand.
void FakeBackend::dripReply(QTcpSocket *socket, const FakeResponse &response, int everyMs) {
    const QByteArray bytes = "HTTP/1.1 " + QByteArray::number(response.status) + " OK\r\nContent-Type: " +
                             response.contentType + "\r\nContent-Length: " + QByteArray::number(response.body.size()) +
                             "\r\nConnection: close\r\n\r\n" + response.body;
    auto *timer = new QTimer(this);
    auto sent = std::make_shared<qsizetype>(0);
    QPointer<QTcpSocket> alive(socket);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, alive, bytes, sent] {
        // The timer removes itself once all bytes are written or the client is gone; otherwise it
        // would tick until the backend is destroyed.
        if (!alive || alive->state() != QAbstractSocket::ConnectedState || *sent >= bytes.size()) {
            timer->deleteLater();
            return;
        }
        alive->write(bytes.mid((*sent)++, 1));
    });
    timer->start(everyMs);
}

// The body comes from FakeResponse::error(), so it looks like a route's own error, though the
// handler has run.
FakeFault FakeFault::errorAfterActing(int status, const QString &message) {
    FakeFault fault = answering(status, FakeResponse::error(status, message).body);
    fault.actFirst = true;
    return fault;
}

// Has nothing to do: handleRequest() returns true in all cases, and dispatch() answers unknown
// paths.
void FakeBackend::missingHandler(const QHttpServerRequest &, QTcpSocket *) {}
