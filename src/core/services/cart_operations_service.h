#pragma once

#include "core/services/cart_change_hook.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class ApiClient;

// Asks the backend to move a whole cart ("transfer") or chosen lines ("split") to another seat.
// Each request carries the idempotency key "<cartId>_<updatedAt>" when both are known, so a
// repeated request for the same state of the cart moves nothing twice. Callers construct one
// with the shared ApiClient (AppServices::cartOperationsService() has one wired to the map data);
// `cartChanged` runs after every operation the backend accepted.
class CartOperationsService {
public:
    explicit CartOperationsService(ApiClient &api, CartChangeHook cartChanged = {})
        : _api(api), _cartChanged(std::move(cartChanged)) {}

    QCoro::Task<> transferTable(QString branchId, std::optional<QString> sourceCartId,
                                std::optional<QString> sourceUpdatedAt, QString sourceSeatId,
                                QString staffId, QString targetSeatId);

    // `splitItems`: the lines to move as the backend's split takes them (an array of objects,
    // each with the quantity to move), sent as they are.
    QCoro::Task<> splitToSeat(QString branchId, std::optional<QString> sourceCartId,
                              std::optional<QString> sourceUpdatedAt, QString sourceSeatId,
                              Json splitItems, QString staffId, QString targetSeatId);

    static std::optional<QString> idempotencyKey(const std::optional<QString> &cartId,
                                                 const std::optional<QString> &updatedAt);

private:
    QCoro::Task<Json> send(QString operation, std::optional<QString> sourceCartId,
                           std::optional<QString> sourceUpdatedAt, QString sourceSeatId,
                           QString targetSeatId, QString staffId, QString branchId,
                           std::optional<Json> splitItems);

    ApiClient &_api;
    CartChangeHook _cartChanged;
};
