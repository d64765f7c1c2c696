#pragma once

#include "core/models/cart.h"
#include "core/models/cart_item.h"
#include "core/network/api_client.h"
#include "core/network/app_error.h"
#include "core/services/cart_change_hook.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

class Clock;
class PlainHttpClient;

// A save answered 404: the backend holds no open cart of that id any more (paid, cleared or
// moved meanwhile, perhaps by a payment whose reply was lost). Its text stays the service's own.
class CartGoneError : public ServiceError {
public:
    using ServiceError::ServiceError;
};

// Whether `error` is a CartGoneError.
bool isCartGone(const std::exception_ptr &error);

// Reads, creates, saves and clears the open cart of a seat over plain HTTP. Ids travel as the
// callers give them, except clearSeat, which puts "/seat/" in front of a bare key itself.
// Every status but 200 fails with "Failed to <action>: <status>"; nothing is retried.
// `cartChanged` runs after a cart was created, sent (saved with a status) or cleared. Plain saves
// of the lines, which the order screen makes after every tap, leave it alone: the screen
// refreshes the map itself when it returns there, and a reload per tap would load the backend.
// Every request has the shared client's bound (30 s for the whole exchange): a backend that does
// not answer ends in TimeoutError, never in a wait without end.
class CartService {
public:
    static constexpr std::chrono::milliseconds defaultRequestLimit = ApiClient::defaultReceiveTimeout;

    CartService(PlainHttpClient &http, const Clock &clock, CartChangeHook cartChanged = {})
        : _http(http), _clock(clock), _cartChanged(std::move(cartChanged)) {}

    // No cart (the seat has no open cart) when the reply's "cart" is absent or null.
    QCoro::Task<std::optional<Cart>> getCart(QString seatId);
    // Returns the new cart's id. Only 200 counts as created.
    QCoro::Task<QString> createCart(QString branchId, QString seatId, std::optional<QString> staffId,
                                    std::optional<QString> staffName);
    // Replaces the stored lines (and the status, when given); returns the backend's new
    // updatedAt, the basis of the next idempotency key. A cart the backend no longer holds
    // fails with CartGoneError.
    QCoro::Task<std::optional<QString>> updateCart(QString cartId, QList<CartItem> items,
                                                   std::optional<QString> status = std::nullopt);
    QCoro::Task<> clearSeat(QString seatId);

    // The body of the save: {"cartId", "items", "status" only when given}.
    static QByteArray updateCartBody(const QString &cartId, const QList<CartItem> &items,
                                     const std::optional<QString> &status);

    // Local time as "yyyy-MM-ddTHH:mm:ss.zzz", the stand-in for a timestamp the backend left out.
    static QString localTimestamp(const QDateTime &time);

    // Tests shorten the bound.
    void setRequestLimit(std::chrono::milliseconds limit) { _requestLimit = limit; }
    std::chrono::milliseconds requestLimit() const { return _requestLimit; }

private:
    PlainHttpClient &_http;
    const Clock &_clock;
    CartChangeHook _cartChanged;
    std::chrono::milliseconds _requestLimit = defaultRequestLimit;
};
