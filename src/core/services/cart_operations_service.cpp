/*
 * Moves a whole cart or some of its lines to another seat through one backend endpoint.
 * transferTable and splitToSeat differ in the operation word and in whether lines are sent; both
 * hand over to send, which builds the body, posts it once, runs the change hook and returns the
 * reply. The two callers add the logging and pass failures on.
 */
#include "core/services/cart_operations_service.h"

#include "core/network/api_client.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"

namespace {
const QString cartOperationsServiceComponent = QStringLiteral("CartOperationsService");

using JsonText::asText;

// C++ exceptions carry no stack; the line names where the failure surfaced instead.
void logFailure(const QString &what, const std::exception_ptr &error, const QString &where) {
    Log::line(cartOperationsServiceComponent, what + exceptionText(error));
    Log::line(cartOperationsServiceComponent, QStringLiteral("Stack trace: ") + where);
}
} // namespace

// Cart "c7" with updatedAt "10:15" gives "c7_10:15"; once the cart has a new updatedAt, the key
// differs, so a later move counts as a new one. With either part missing there is no key at all,
// rather than half a key that could be shared by different states. An empty string still counts as
// present.
std::optional<QString> CartOperationsService::idempotencyKey(const std::optional<QString> &cartId,
                                                             const std::optional<QString> &updatedAt) {
    if (!cartId || !updatedAt)
        return std::nullopt;
    return *cartId + QLatin1Char('_') + *updatedAt;
}

QCoro::Task<Json> CartOperationsService::send(QString operation, std::optional<QString> sourceCartId,
                                              std::optional<QString> sourceUpdatedAt,
                                              QString sourceSeatId, QString targetSeatId,
                                              QString staffId, QString branchId,
                                              std::optional<Json> splitItems) {
    const std::optional<QString> key = idempotencyKey(sourceCartId, sourceUpdatedAt);
    Json body = Json::object();
    body["operation"] = toJson(operation);
    // This field is written even without a cart id, unlike splitItems and idempotencyKey below,
    // which are left out of the body when there is no value.
    body["sourceCartId"] = toJson(sourceCartId);
    body["sourceSeatId"] = toJson(sourceSeatId);
    body["targetSeatId"] = toJson(targetSeatId);
    body["staffId"] = toJson(staffId);
    body["branchId"] = toJson(branchId);
    // Moving is fine because the coroutine owns its parameter. A transfer passes no lines, so its
    // body has no such field.
    if (splitItems)
        body["splitItems"] = std::move(*splitItems);
    if (key)
        body["idempotencyKey"] = toJson(*key);
    // A copy: callers may make this service for one call, and it can be gone when the reply comes.
    const CartChangeHook cartChanged = _cartChanged;
    // A move changes which seat's bill holds the lines: never sent twice by any layer on its own.
    ApiRequestOptions once;
    once.sendOnce = true;
    // The coroutine suspends here, and the service may be destroyed meanwhile. After this point
    // only locals may be used, no members; the two callers keep to the same rule after awaiting
    // send. A failed request throws from here, so the hook below does not run.
    const HttpReply reply =
        co_await _api.post(QStringLiteral("/api/pos/cart-operations"), std::move(body), std::move(once));
    // The test is needed because calling an empty std::function throws.
    if (cartChanged)
        cartChanged();
    co_return Json(reply.data);
}

QCoro::Task<> CartOperationsService::transferTable(QString branchId, std::optional<QString> sourceCartId,
                                                   std::optional<QString> sourceUpdatedAt,
                                                   QString sourceSeatId, QString staffId,
                                                   QString targetSeatId) {
    Log::line(cartOperationsServiceComponent, QStringLiteral("Transferring table from ") + sourceSeatId + QStringLiteral(" to ") +
                             targetSeatId);
    // The handler only stores the exception; logging and rethrowing follow once the handler has
    // ended. The caller gets the stored exception itself, so its type is kept.
    std::exception_ptr failure;
    try {
        const Json data = co_await send(QStringLiteral("transfer"), sourceCartId, sourceUpdatedAt, sourceSeatId,
                                   targetSeatId, staffId, branchId, std::nullopt);
        Log::line(cartOperationsServiceComponent, QStringLiteral("Transfer successful: ") + asText(data));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logFailure(QStringLiteral("Error transferring table: "), failure,
                   QStringLiteral("CartOperationsService::transferTable"));
        // The failure must go on to the caller: a task that completes normally means the backend
        // accepted the move.
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> CartOperationsService::splitToSeat(QString branchId, std::optional<QString> sourceCartId,
                                                 std::optional<QString> sourceUpdatedAt,
                                                 QString sourceSeatId, Json splitItems,
                                                 QString staffId, QString targetSeatId) {
    // The count has to be taken here, before the lines are moved into send. The number is filled
    // in before the seat ids are appended, so a "%1" inside an id is not mistaken for a
    // placeholder.
    Log::line(cartOperationsServiceComponent, QStringLiteral("Splitting %1 items from ").arg(splitItems.size()) +
                                                  sourceSeatId + QStringLiteral(" to ") + targetSeatId);
    std::exception_ptr failure;
    try {
        // splitItems is given away by this call and must not be read afterwards, not even for the
        // failure log.
        const Json data = co_await send(QStringLiteral("split"), sourceCartId, sourceUpdatedAt, sourceSeatId,
                                   targetSeatId, staffId, branchId, std::move(splitItems));
        Log::line(cartOperationsServiceComponent, QStringLiteral("Split successful: ") + asText(data));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logFailure(QStringLiteral("Error splitting to seat: "), failure,
                   QStringLiteral("CartOperationsService::splitToSeat"));
        std::rethrow_exception(failure);
    }
}
