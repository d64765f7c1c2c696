#include "core/services/pre_orders/pre_order_auto_print_service.h"

#include "core/network/api_client.h"
#include "core/utils/ids.h"
#include "core/utils/json_reader.h"

#include <QUrl>

namespace {
const QString preOrderPrefix = QStringLiteral("/pre-order/");
}

QString PreOrderAutoPrintService::duePath(const QString &branchId) {
    // The backend wants the id's slashes as they are; anything else that could end the query
    // value early ("&", "#", blanks) is encoded.
    return QStringLiteral("/api/pos/pre-orders/due?branchId=") +
           QString::fromLatin1(QUrl::toPercentEncoding(Ids::withBranchPrefix(branchId), "/"));
}

QString PreOrderAutoPrintService::markPrintedPath(const QString &preOrderId) {
    const QString id = preOrderId.startsWith(preOrderPrefix) ? preOrderId.mid(preOrderPrefix.size()) : preOrderId;
    // The id comes from the backend's reply: it stays one path segment whatever it holds.
    return QStringLiteral("/api/pos/pre-orders/") + QString::fromLatin1(QUrl::toPercentEncoding(id)) +
           QStringLiteral("/mark-printed");
}

QCoro::Task<DueResponse> PreOrderAutoPrintService::fetchDue(QString branchId) {
    const HttpReply reply = co_await _client.get(duePath(branchId));
    co_return DueResponse::fromJson(reply.data);
}

QCoro::Task<> PreOrderAutoPrintService::markPrinted(QString preOrderId, QString printerId, PreOrderPrintSlot slot) {
    Json body = Json::object();
    body["slot"] = preOrderPrintSlotText(slot).toStdString();
    body["printerId"] = printerId.toStdString();
    co_await _client.post(markPrintedPath(preOrderId), std::move(body));
}
