#pragma once

#include "core/models/order_history_payment_method.h"
#include "core/utils/keyed_cache.h"

#include <QCoroTask>
#include <QList>

class ApiClient;

// The payment methods the order history offers for a change of an invoice's method: GET
// "/api/pos/payments" through the shared client, loaded at the first use and kept for the run,
// a failure included (a change of server clears it). Nothing on the screen reloads it.
class OrderHistoryPaymentMethodsProvider {
public:
    explicit OrderHistoryPaymentMethodsProvider(ApiClient &client);

    // What is known now, without waiting: loading, data or error.
    AsyncValue<QList<OrderHistoryPaymentMethod>> peek() const { return _cache.peek(key); }
    // Starts the first load when there is neither a load nor a result.
    void ensureLoaded() { _cache.ensureLoaded(key); }
    QCoro::Task<QList<OrderHistoryPaymentMethod>> read() { return _cache.read(key); }
    void clear() { _cache.clear(); }

    static QCoro::Task<QList<OrderHistoryPaymentMethod>> load(ApiClient &client);

private:
    static inline const QString key = QStringLiteral("payments");
    KeyedCache<QList<OrderHistoryPaymentMethod>> _cache;
};
