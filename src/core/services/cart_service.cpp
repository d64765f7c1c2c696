/*
 * Handles a seat's open cart through one path: GET reads it, POST creates it, PUT saves it, and a
 * POST to its "/clear-seat" path clears the seat. Saving works on the raw reply, because it must
 * tell a 404 from other failures, while the other calls receive parsed JSON. The change hook runs
 * only after a request has succeeded, so a failed one causes no reload.
 */
#include "core/services/cart_service.h"

#include "core/models/model_json.h"
#include "core/network/api_client.h"
#include "core/network/plain_http_client.h"
#include "core/utils/clock.h"
#include "core/utils/ids.h"
#include "core/utils/log.h"

namespace {
const QString cartPath = QStringLiteral("/api/pos/cart");

using JsonText::asText;

} // namespace

// Milliseconds are padded to three digits, so 7 ms ends in ".007". No zone offset is written, so
// the text can only be read as local time.
QString CartService::localTimestamp(const QDateTime &time) {
    // QDateTime stops at milliseconds, so the microsecond digits (written only when not zero)
    // never appear.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

QByteArray CartService::updateCartBody(const QString &cartId, const QList<CartItem> &items,
                                       const std::optional<QString> &status) {
    Json body = Json::object();
    body["cartId"] = toJson(cartId);
    body["items"] = ModelJson::writeList(items);
    if (status)
        body["status"] = toJson(*status);
    return JsonText::dump(body);
}

QCoro::Task<std::optional<Cart>> CartService::getCart(QString seatId) {
    // GCC 12 cannot take a braced list inside a coroutine's co_await expression.
    QueryList query;
    query.append({QStringLiteral("seatId"), seatId});
    const Json reply = co_await _http.getJson(withQuery(cartPath, query), QStringLiteral("load cart"), _requestLimit);
    const JsonReader r(reply, QStringLiteral("cart reply"));
    // This test must come before requireObject: a seat without a cart is an ordinary answer, not a
    // malformed reply.
    if (!r.has(QStringLiteral("cart")))
        co_return std::nullopt;
    // A separate, changeable object, because the reply is const and missing timestamps are filled
    // in before parsing.
    Json cart = r.requireObject(QStringLiteral("cart"));
    // A key that is present, even as null, is the backend's word and stays as it is.
    const QString now = localTimestamp(_clock.now());
    if (!cart.contains("createdAt"))
        cart["createdAt"] = now.toStdString();
    if (!cart.contains("updatedAt"))
        cart["updatedAt"] = now.toStdString();
    co_return Cart::fromJson(cart);
}

QCoro::Task<QString> CartService::createCart(QString branchId, QString seatId,
                                             std::optional<QString> staffId,
                                             std::optional<QString> staffName) {
    Json body = Json::object();
    body["seatId"] = toJson(seatId);
    body["branchId"] = toJson(branchId);
    // Both staff fields are written even when they have no value, unlike the status of a save.
    body["staffId"] = toJson(staffId);
    body["staffName"] = toJson(staffName);
    const Json reply = co_await _http.postJson(cartPath, body, QStringLiteral("create cart"), _requestLimit);
    QString cartId = JsonReader(reply, QStringLiteral("create cart reply")).requireString(QStringLiteral("cartId"));
    if (_cartChanged)
        _cartChanged();
    co_return cartId;
}

QCoro::Task<std::optional<QString>> CartService::updateCart(QString cartId, QList<CartItem> items,
                                                            std::optional<QString> status) {
    const HttpReply reply = co_await _http.request("PUT", cartPath, updateCartBody(cartId, items, status), _requestLimit);
    // Must stay ahead of requireOk, which would turn a 404 into the general failure that
    // isCartGone does not recognise.
    if (reply.statusCode == 404)
        throw CartGoneError(QStringLiteral("Failed to update cart: 404"), 404);
    PlainHttpClient::requireOk(reply, QStringLiteral("update cart"));
    // Runs before the body is parsed: the backend has already accepted the save, so an unreadable
    // reply must not keep the cached views from reloading.
    if (status && _cartChanged)
        _cartChanged();
    const Json data = JsonText::parse(reply.body);
    // The result may be empty; CartOperationsService::idempotencyKey gives no key for such a
    // value.
    co_return JsonReader(data, QStringLiteral("update cart reply")).nullableString(QStringLiteral("updatedAt"));
}

QCoro::Task<> CartService::clearSeat(QString seatId) {
    // The prefixed form, such as "/seat/t1" for "t1", is used for both the request and the log
    // line.
    const QString prefixed = Ids::withSeatPrefix(seatId);
    Json body = Json::object();
    body["seatId"] = toJson(prefixed);
    const Json reply =
        co_await _http.postJson(cartPath + QStringLiteral("/clear-seat"), body, QStringLiteral("clear seat"), _requestLimit);
    // The carts are already cleared at this point; what follows reads the count just for the log.
    if (_cartChanged)
        _cartChanged();
    const JsonReader r(reply, QStringLiteral("clear seat reply"));
    Log::line(QStringLiteral("CartService"), QStringLiteral("clearSeat: cleared ") + asText(r.value(QStringLiteral("count"))) +
                                                 QStringLiteral(" carts for ") + prefixed);
}

// An exception_ptr does not reveal its type, so the error is thrown again and sorted by the
// handlers; types derived from CartGoneError count too. The pointer must hold an exception,
// because rethrowing a null one is undefined.
bool isCartGone(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const CartGoneError &) {
        return true;
    } catch (...) {
        return false;
    }
}
