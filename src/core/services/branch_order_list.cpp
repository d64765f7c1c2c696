/*
 * Reads a branch's order list with one GET and leaves the parsing to Order::listFromReply, reached
 * only when the request succeeded.
 */
#include "core/services/branch_order_list.h"

#include "core/network/api_client.h"

QCoro::Task<OrderListRead> readBranchOrderList(ApiClient &client, QString branchId) {
    const QString path = QStringLiteral("/api/pos/orders/") + branchId;
    QCoro::Task<HttpReply> reading = client.get(path);
    const HttpReply reply = co_await std::move(reading);
    co_return Order::listFromReply(reply.data);
}
