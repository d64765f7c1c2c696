#pragma once

#include "core/models/order.h"

#include <QCoroTask>
#include <QString>

class ApiClient;

// The branch's invoices as the order history lists them ("/api/pos/orders/<branch>"), read once
// by the checks that settle an unknown outcome (a found booking, a late landing, a correction, a
// voucher sale). Raises the request's failure.
QCoro::Task<OrderListRead> readBranchOrderList(ApiClient &client, QString branchId);
