#pragma once

#include <QCoroTask>
#include <QString>

class ApiClient;

// The kitchen monitor's one request: the kitchen has finished a whole cart.
class MonitorService {
public:
    explicit MonitorService(ApiClient &api) : _api(api) {}

    // Only status 200 counts as done; another success status fails with
    // "Failed to complete cart: <status>". Transport failures and the statuses the client itself
    // refuses surface as its own errors.
    QCoro::Task<> completeCart(QString cartId);

private:
    ApiClient &_api;
};
