/*
 * Reports a monitor's cart as complete by posting its id; a reply with a status other than 200
 * throws a ServiceError that carries the status.
 */
#include "core/services/monitor_service.h"

#include "core/network/api_client.h"
#include "core/network/app_error.h"

QCoro::Task<> MonitorService::completeCart(QString cartId) {
    Json body = Json::object();
    body["cartId"] = toJson(cartId);
    const HttpReply reply = co_await _api.post(QStringLiteral("/api/pos/monitor/complete"), std::move(body));
    if (reply.statusCode != 200)
        throw ServiceError(QStringLiteral("Failed to complete cart: %1").arg(reply.statusCode), reply.statusCode);
}
