#pragma once

#include "core/models/expense_payment_method.h"
#include "core/utils/keyed_cache.h"

#include <QCoroTask>
#include <QList>

class ApiClient;

// The payment methods the expenses form offers: GET "/api/pos/payments" through the shared
// client, loaded at the first read and kept for the run (changes on the backend show after a
// restart); a change of server clears it.
class ExpensePaymentMethodsProvider {
public:
    explicit ExpensePaymentMethodsProvider(ApiClient &client);

    QCoro::Task<QList<ExpensePaymentMethod>> read() { return _cache.read(key); }
    AsyncValue<QList<ExpensePaymentMethod>> peek() const { return _cache.peek(key); }
    void clear() { _cache.clear(); }

    static QCoro::Task<QList<ExpensePaymentMethod>> load(ApiClient &client);

private:
    static inline const QString key = QStringLiteral("payments");
    KeyedCache<QList<ExpensePaymentMethod>> _cache;
};
