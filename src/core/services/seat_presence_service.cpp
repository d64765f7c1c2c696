/*
 * Registers the running app at a seat with a POST and withdraws it with a DELETE on the same path.
 * Both requests carry the same client id, in the body for the first and in the query for the
 * second, so the pair refers to one client.
 */
#include "core/services/seat_presence_service.h"

#include "core/network/api_client.h"
#include "core/network/app_error.h"

#include <QUuid>

namespace {
const QString presencePath = QStringLiteral("/api/pos/seat-presence");
} // namespace

QString SeatPresenceService::clientId() {
    // A function-local static is initialised once, even with concurrent first calls, so every
    // service object in the process shares this id.
    static const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return id;
}

QCoro::Task<SeatPresenceResponse> SeatPresenceService::registerPresence(QString seatId, QString staffId,
                                                                        QString staffName) {
    Json body = Json::object();
    body["seatId"] = toJson(seatId);
    body["clientId"] = toJson(clientId());
    body["staffId"] = toJson(staffId);
    body["staffName"] = toJson(staffName);
    const HttpReply reply = co_await _api.post(presencePath, std::move(body));
    // A reply with another status is not parsed as a presence response; the status travels in the
    // error as well as in its text.
    if (reply.statusCode != 200)
        throw ServiceError(QStringLiteral("Failed to register presence: %1").arg(reply.statusCode), reply.statusCode);
    co_return SeatPresenceResponse::fromJson(reply.data);
}

QCoro::Task<> SeatPresenceService::leavePresence(QString seatId) {
    QueryList query; // GCC 12 cannot take a braced list inside a coroutine's co_await expression
    query.append({QStringLiteral("seatId"), seatId});
    query.append({QStringLiteral("clientId"), clientId()});
    co_await _api.deleteResource(withQuery(presencePath, query));
}
