#include "demo_routes.h"

#include "fake_backend.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

namespace {

const QString presenceKey = QStringLiteral("seatPresence");
constexpr qint64 lapseMs = 15000; // the app renews every 3 seconds

// The seat's entries without those that lapsed.
QJsonArray livePresence(FakeBackend &backend, const QString &seatId) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QJsonArray live;
    for (const QJsonValue &entry : backend.state().value(presenceKey).toObject().value(seatId).toArray()) {
        if (now - qint64(entry.toObject().value(QStringLiteral("seenAtMs")).toDouble()) < lapseMs)
            live.append(entry);
    }
    return live;
}

void storePresence(FakeBackend &backend, const QString &seatId, const QJsonArray &entries) {
    QJsonObject all = backend.state().value(presenceKey).toObject();
    if (entries.isEmpty())
        all.remove(seatId);
    else
        all.insert(seatId, entries);
    backend.state().insert(presenceKey, all);
}

} // namespace

void installSeatPresenceRoutes(FakeBackend &backend) {
    const QString path = QStringLiteral("/api/pos/seat-presence");

    backend.route("POST", path, [&backend](const FakeRequest &request) {
        const QJsonObject body = request.jsonObject();
        const QString seatId = body.value(QStringLiteral("seatId")).toString();
        const QString clientId = body.value(QStringLiteral("clientId")).toString();
        if (seatId.isEmpty() || clientId.isEmpty())
            return FakeResponse::error(400, QStringLiteral("seatId und clientId sind nötig"));

        QJsonArray entries = livePresence(backend, seatId);
        for (int i = int(entries.size()) - 1; i >= 0; --i) {
            if (entries.at(i).toObject().value(QStringLiteral("clientId")).toString() == clientId)
                entries.removeAt(i);
        }
        entries.append(QJsonObject{{QStringLiteral("clientId"), clientId},
                                   {QStringLiteral("staffId"), body.value(QStringLiteral("staffId")).toString()},
                                   {QStringLiteral("staffName"), body.value(QStringLiteral("staffName")).toString()},
                                   {QStringLiteral("seenAtMs"), double(QDateTime::currentMSecsSinceEpoch())}});
        storePresence(backend, seatId, entries);

        QJsonArray clients;
        for (const QJsonValue &value : entries) {
            const QJsonObject entry = value.toObject();
            clients.append(QJsonObject{
                {QStringLiteral("clientId"), entry.value(QStringLiteral("clientId"))},
                {QStringLiteral("staffId"), entry.value(QStringLiteral("staffId"))},
                {QStringLiteral("staffName"), entry.value(QStringLiteral("staffName"))},
                {QStringLiteral("isMe"), entry.value(QStringLiteral("clientId")).toString() == clientId}});
        }
        // Poll while somebody else may change the cart.
        return FakeResponse::json(QJsonObject{{QStringLiteral("seatId"), seatId},
                                              {QStringLiteral("clientCount"), int(clients.size())},
                                              {QStringLiteral("clients"), clients},
                                              {QStringLiteral("shouldPoll"), clients.size() > 1}});
    });

    backend.route("DELETE", path, [&backend](const FakeRequest &request) {
        const QString seatId = request.query.queryItemValue(QStringLiteral("seatId"), QUrl::FullyDecoded);
        const QString clientId = request.query.queryItemValue(QStringLiteral("clientId"), QUrl::FullyDecoded);
        QJsonArray entries = livePresence(backend, seatId);
        for (int i = int(entries.size()) - 1; i >= 0; --i) {
            if (entries.at(i).toObject().value(QStringLiteral("clientId")).toString() == clientId)
                entries.removeAt(i);
        }
        storePresence(backend, seatId, entries);
        return FakeResponse::json(QJsonObject{{QStringLiteral("success"), true}});
    });
}
