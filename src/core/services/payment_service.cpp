/*
 * Fetches the payment methods from the backend and turns the reply into models, keeping its order.
 * The parsing is static and needs no connection, so it can be used on any reply body.
 */
#include "core/services/payment_service.h"

#include "core/network/plain_http_client.h"
#include "core/utils/json_reader.h"
#include "core/utils/log.h"

namespace {
const QString paymentServiceComponent = QStringLiteral("PaymentService");
}

QList<PaymentMethod> PaymentService::parsePaymentMethods(const Json &body) {
    QList<PaymentMethod> methods;
    // No element is skipped: an exception from fromJson() leaves this function and discards the
    // methods read before it.
    for (const Json &element : paymentMethodList(body))
        methods.append(PaymentMethod::fromJson(element));
    return methods;
}

QCoro::Task<QList<PaymentMethod>> PaymentService::getPaymentMethods() {
    Log::line(paymentServiceComponent, QStringLiteral("Loading payment methods"));
    const Json body = co_await _http.getJson(QStringLiteral("/api/pos/payments"),
                                             QStringLiteral("load payment methods"));
    QList<PaymentMethod> methods = parsePaymentMethods(body);
    Log::line(paymentServiceComponent, QStringLiteral("Loaded %1 payment methods").arg(methods.size()));
    co_return methods;
}
