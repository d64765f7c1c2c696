#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <memory>

class QHttpServerResponder;

// One request as the fake backend received it (also the request log's entry).
struct FakeRequest {
    QByteArray method;
    QString path;       // percent-decoded
    QString rawPath;    // as sent, still encoded
    QString rawQuery;   // as sent, without "?"
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    QHash<QString, QString> params; // ":name" segments of the matched route

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    QJsonValue json() const;
    QJsonObject jsonObject() const { return json().toObject(); }
};

struct FakeResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";

    static FakeResponse json(const QJsonValue &value, int status = 200);
    static FakeResponse error(int status, const QString &message);
    static FakeResponse empty(int status);
    static FakeResponse bytes(const QByteArray &body, const QByteArray &contentType, int status = 200);
};

// Injected misbehaviour for one path: another status, a delay, no reply at all, or a reply lost
// on the way after the backend acted, as a flaky network or a gateway loses it.
struct FakeFault {
    // How the connection ends: as HTTP wants, right after the request was read (no reply), or
    // in the middle of the reply's body (the head promises more than comes).
    enum class Cut { none, beforeReply, inBody };

    int status = 0;       // 0: answer normally (after the delay)
    int delayMs = 0;
    bool noReply = false; // accept the request and stay silent (a route acts first)
    QByteArray body;      // body for `status`
    QByteArray contentType = "application/json"; // of `body`
    bool actFirst = false; // with `status`: the route acts, then the fault's reply replaces its own
    Cut cut = Cut::none;   // the route acts first, then the connection is cut
    // The route acts at once, its reply one byte every `dripMs`: an overloaded backend or a
    // congested line, never silent long enough for a silence limit.
    int dripMs = 0;
    // The route acts only after `actAfterMs`, with no reply ever: a backend that took the request
    // and books long after the caller stopped waiting (a stalled database at peak time).
    int actAfterMs = 0;
    // The route acts only when the test says so (FakeBackend::actOnHeld), with no reply ever:
    // a backend that books a request it held for as long as the test needs.
    bool heldForTheTest = false;

    static FakeFault answering(int status, QByteArray body = {}) {
        FakeFault fault;
        fault.status = status;
        fault.body = std::move(body);
        return fault;
    }
    static FakeFault delayed(int ms) {
        FakeFault fault;
        fault.delayMs = ms;
        return fault;
    }
    // The backend acts; a gateway answers with its own HTML page instead of the reply.
    static FakeFault gatewayPageAfterActing(int status = 502) {
        FakeFault fault = answering(status, "<html><body><h1>502 Bad Gateway</h1><p>nginx</p></body></html>");
        fault.contentType = "text/html";
        fault.actFirst = true;
        return fault;
    }
    // The backend acts and answers `status` with its own JSON text.
    static FakeFault errorAfterActing(int status, const QString &message);
    static FakeFault droppedAfterActing() {
        FakeFault fault;
        fault.cut = Cut::beforeReply;
        return fault;
    }
    static FakeFault bodyCutAfterActing() {
        FakeFault fault;
        fault.cut = Cut::inBody;
        return fault;
    }
    static FakeFault dripping(int everyMs) {
        FakeFault fault;
        fault.dripMs = everyMs;
        return fault;
    }
    static FakeFault actingLate(int afterMs) {
        FakeFault fault;
        fault.noReply = true;
        fault.actAfterMs = afterMs;
        return fault;
    }
    static FakeFault heldUntilActedOn() {
        FakeFault fault;
        fault.noReply = true;
        fault.heldForTheTest = true;
        return fault;
    }
    static FakeFault silentAfterActing() {
        FakeFault fault;
        fault.noReply = true;
        return fault;
    }
};

// The backend in a bottle: an HTTP server on 127.0.0.1 with in-memory state seeded from JSON
// fixtures, a log of every request and per-path faults. Requests without the installation's
// bearer token get 401, except on paths registered with allowWithoutToken(). Tests and the demo
// backend run the same code.
class FakeBackend : public QAbstractHttpServer {
    Q_OBJECT
public:
    using Handler = std::function<FakeResponse(const FakeRequest &)>;

    explicit FakeBackend(const QString &token = generateToken(), QObject *parent = nullptr);
    ~FakeBackend() override;

    // 128 random lowercase hex characters.
    static QString generateToken();

    // Listens on 127.0.0.1 (port 0: any free port). Returns the port, 0 on failure.
    quint16 start(quint16 port = 0);
    quint16 port() const { return _port; }
    QString baseUrl() const;
    QString token() const { return _token; }

    // Patterns: "/api/pos/cart", "/api/pos/branch/:id"; a trailing "/*" matches the rest of the
    // path (available as params["*"]). Later routes win over earlier ones.
    void route(const QByteArray &method, const QString &pattern, Handler handler);
    void allowWithoutToken(const QString &pattern);

    // `method`: only requests of this method ("PUT"); empty: all of them.
    void setFault(const QString &path, const FakeFault &fault, const QByteArray &method = {});
    void clearFault(const QString &path);

    // The requests held by a `heldForTheTest` fault are acted on now, in the order they came.
    void actOnHeld();

    QList<FakeRequest> requests() const { return _log; }
    QList<FakeRequest> requestsTo(const QString &path) const;
    void clearLog() { _log.clear(); }

    // In-memory data. Seeded by loadFixtures(); handlers read and change it.
    QJsonObject &state() { return _state; }
    // Merges the top-level keys of every JSON file of `folder` into the state, file by file in
    // name order; a key already there is replaced. By default the test kit's fixtures. False when
    // a file cannot be read or holds no JSON object (the others are still merged).
    bool loadFixtures(const QString &folder = QStringLiteral(":/fixtures/fixtures"));

signals:
    // Every request, as it enters the log.
    void requestReceived(const FakeRequest &request);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Route {
        QByteArray method;
        QStringList segments;
        bool rest = false;
        Handler handler;
    };
    static bool matches(const QStringList &segments, bool rest, const QStringList &path,
                        QHash<QString, QString> *params);
    FakeResponse dispatch(FakeRequest &request);
    void reply(std::shared_ptr<QHttpServerResponder> responder, const FakeResponse &response);
    static void cutReply(QTcpSocket *socket, const FakeResponse &response);
    void dripReply(QTcpSocket *socket, const FakeResponse &response, int everyMs);

    QString _token;
    quint16 _port = 0;
    QList<Route> _routes;
    QList<QPair<QStringList, bool>> _openPatterns;
    QHash<QString, FakeFault> _faults;
    QHash<QString, QByteArray> _faultMethods; // a fault's one method, where it has one
    QList<FakeRequest> _log;
    QJsonObject _state;
    QList<std::shared_ptr<QHttpServerResponder>> _silent; // replies held back on purpose
    QList<FakeRequest> _held;                             // requests not acted on yet
};

// Faults as rows of a test table.
Q_DECLARE_METATYPE(FakeFault)
