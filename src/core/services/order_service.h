#pragma once

#include "core/models/checkout_request.h"
#include "core/network/app_error.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <chrono>

class ApiConfig;
class PlainHttpClient;

// The reply to a checkout did not arrive in time. The backend may still have booked it, so a
// second attempt can charge the guest twice: the checkout screen tells staff to look at the
// order history before they try again.
class CheckoutTimeoutError : public TimeoutError {
public:
    using TimeoutError::TimeoutError;
};

// The backend refused a checkout with a 3xx or 4xx: nothing was booked by this request. Its
// status tells a refusal because the seat's cart is gone (404: booked already, perhaps by an
// earlier request whose reply was lost) from others.
class CheckoutRefusedError : public ServiceError {
public:
    CheckoutRefusedError(QString message, int status, QString backendText)
        : ServiceError(std::move(message), status), _status(status), _backendText(std::move(backendText)) {}
    int status() const { return _status; }
    // The backend's own words ("error" or "message" of its JSON), empty when it gave none.
    QString backendText() const { return _backendText; }

private:
    int _status;
    QString _backendText;
};

// Posts checkouts: a seat's cart (or part of it) becomes an invoice.
class OrderService {
public:
    static constexpr std::chrono::milliseconds defaultCheckoutLimit{30000};

    OrderService(PlainHttpClient &http, const ApiConfig &config) : _http(http), _config(config) {}

    // The backend's reply (the new invoice) on status 200. Any other status fails with
    // "Failed to process checkout: <status> - <body>": a 3xx or 4xx as ServiceError, a 5xx or
    // another 2xx as OutcomeUnknownError (the backend may have booked it), as is a 200 whose body
    // is not a JSON object; no reply within the limit throws CheckoutTimeoutError. Sent once over
    // a connection of its own: never repeated by any layer.
    QCoro::Task<Json> checkout(CheckoutRequest request);

    // Tests shorten the limit.
    void setCheckoutLimit(std::chrono::milliseconds limit) { _checkoutLimit = limit; }
    std::chrono::milliseconds checkoutLimit() const { return _checkoutLimit; }

private:
    QCoro::Task<Json> send(CheckoutRequest request);

    PlainHttpClient &_http;
    const ApiConfig &_config;
    std::chrono::milliseconds _checkoutLimit = defaultCheckoutLimit;
};
