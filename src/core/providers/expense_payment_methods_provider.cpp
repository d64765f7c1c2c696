/*
 * Loads the list through a single cache entry; the loader ignores the key, as the request takes no
 * parameter.
 */
#include "core/providers/expense_payment_methods_provider.h"

#include "core/network/api_client.h"

// The client is held by reference and must outlive the provider.
ExpensePaymentMethodsProvider::ExpensePaymentMethodsProvider(ApiClient &client)
    : _cache([&client](const QString &) { return load(client); }) {}

QCoro::Task<QList<ExpensePaymentMethod>> ExpensePaymentMethodsProvider::load(ApiClient &client) {
    const HttpReply reply = co_await client.get(QStringLiteral("/api/pos/payments"));
    co_return ExpensePaymentMethod::listFromReply(reply.data);
}
