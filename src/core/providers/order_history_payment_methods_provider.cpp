/*
 * Asks the same endpoint as the expenses form, but parses the reply into its own type and caches
 * it apart.
 */
#include "core/providers/order_history_payment_methods_provider.h"

#include "core/network/api_client.h"

// The client is used at load time, so it must still exist then.
OrderHistoryPaymentMethodsProvider::OrderHistoryPaymentMethodsProvider(ApiClient &client)
    : _cache([&client](const QString &) { return load(client); }) {}

QCoro::Task<QList<OrderHistoryPaymentMethod>> OrderHistoryPaymentMethodsProvider::load(ApiClient &client) {
    const HttpReply reply = co_await client.get(QStringLiteral("/api/pos/payments"));
    co_return OrderHistoryPaymentMethod::listFromReply(reply.data);
}
