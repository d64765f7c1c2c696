#pragma once

#include "core/services/pre_orders/due_response.h"
#include "core/services/pre_orders/pre_order_print_slot.h"

#include <QCoroTask>
#include <QString>

class ApiClient;

// The two requests of the pre-order auto print, on the shared client: which slots are due, and
// that a slot has been printed.
class PreOrderAutoPrintService {
public:
    explicit PreOrderAutoPrintService(ApiClient &client) : _client(client) {}

    // The branch id bare or with "/branch/". Throws on a failed request or an unreadable reply.
    QCoro::Task<DueResponse> fetchDue(QString branchId);
    // The pre-order id with or without "/pre-order/". Throws on a failed request.
    QCoro::Task<> markPrinted(QString preOrderId, QString printerId, PreOrderPrintSlot slot);

    static QString duePath(const QString &branchId);
    static QString markPrintedPath(const QString &preOrderId);

private:
    ApiClient &_client;
};
