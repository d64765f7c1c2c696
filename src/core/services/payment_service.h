#pragma once

#include "core/models/payment_method.h"

#include <QCoroTask>
#include <QList>

class PlainHttpClient;

// The business's payment methods, asked of the backend on every call (nothing is cached).
class PaymentService {
public:
    explicit PaymentService(PlainHttpClient &http) : _http(http) {}

    // In the order of the reply. One method the app cannot read fails the whole list: a half list
    // would let staff book on a method that looks like another.
    QCoro::Task<QList<PaymentMethod>> getPaymentMethods();

    // The list inside a reply: a bare list, or an object with a list (or null) under "payments".
    static QList<PaymentMethod> parsePaymentMethods(const Json &body);

private:
    PlainHttpClient &_http;
};
