/*
 * Asks the backend to copy a pre-order into a cart, then polls until that cart can be read, and
 * works out the order entry route for the pre-order. The load is a coroutine that finishes in the
 * same way whether it succeeded, failed or gave up, so its caller learns no outcome from it. It
 * does not mark itself as running: beginLoad and endLoad keep that record separately and have to
 * be called around it.
 */
#include "features/table_map/pre_order_cart_load.h"

#include "core/network/api_client.h"
#include "core/network/plain_http_client.h"
#include "core/routing/route_paths.h"
#include "core/utils/exception_text.h"
#include "core/utils/json.h"
#include "core/utils/json_reader.h"
#include "core/utils/log.h"
#include "core/utils/optional_text.h"

#include <QCoroTimer>
#include <QSet>

namespace {
const QString preorderCartLoadComponent = QStringLiteral("PreOrder");
const QString loadPath = QStringLiteral("/api/pos/pre-orders/load-to-cart");
const QString cartPath = QStringLiteral("/api/pos/cart");
const QString seatPrefix = QStringLiteral("/seat/");
const QString customerPrefix = QStringLiteral("/customer/");

// One set for the whole process, created on first use, so the record outlasts the screen that
// started a load.
QSet<QString> &running() {
    static QSet<QString> ids;
    return ids;
}

// One poll: the cart is there when the reply is 200 with a "cart" that is not null.
QCoro::Task<bool> cartReady(PlainHttpClient &http, QString seatId) {
    QueryList query; // GCC 12 cannot take a braced list inside a coroutine's co_await expression
    query.append({QStringLiteral("seatId"), seatId});
    const HttpReply reply = co_await http.request("GET", withQuery(cartPath, query));
    // Another status just means "not yet". A body that cannot be parsed throws instead, which the
    // polling loop in load treats the same way.
    if (reply.statusCode != 200)
        co_return false;
    const Json body = JsonText::parse(reply.body);
    co_return body.is_object() && body.contains("cart") && !body["cart"].is_null();
}
} // namespace

namespace PreOrderCartLoad {

bool isClosed(const Seat &seat) {
    return seat.preOrderStatus == QStringLiteral("completed") || seat.preOrderStatus == QStringLiteral("cancelled");
}

bool canLoad(const Seat &seat) {
    return hasText(seat.preOrderId) && (hasText(seat.preOrderSeatId) || hasText(seat.preOrderCustomerId));
}

std::optional<QString> orderLocation(const QString &branchId, const Seat &seat) {
    // The table seat wins when a pre-order has both a seat and a customer.
    if (hasText(seat.preOrderSeatId)) {
        const QString &id = *seat.preOrderSeatId;
        return RoutePaths::order(branchId, id.startsWith(seatPrefix) ? id.mid(seatPrefix.size()) : id);
    }
    if (hasText(seat.preOrderCustomerId)) {
        QString id = *seat.preOrderCustomerId;
        const qsizetype at = id.indexOf(customerPrefix);
        if (at >= 0)
            id.remove(at, customerPrefix.size());
        return RoutePaths::order(branchId, QStringLiteral("customer-") + id);
    }
    return std::nullopt;
}

QByteArray requestBody(const QString &preOrderId, const QString &branchId) {
    Json body = Json::object();
    body["preOrderId"] = preOrderId.toStdString();
    body["branchId"] = branchId.toStdString();
    return JsonText::dump(body);
}

// The texts, options and callback are taken by value because they must survive the suspensions.
// The HTTP client is only referenced, so it has to outlive the coroutine.
QCoro::Task<> load(PlainHttpClient &http, QString preOrderId, QString branchId, Options options,
                   std::function<bool()> stillWanted) {
    std::optional<QString> cartSeatId;
    try {
        const HttpReply reply = co_await http.request("POST", loadPath, requestBody(preOrderId, branchId));
        if (reply.statusCode != 200) {
            Log::line(preorderCartLoadComponent, QStringLiteral("Failed to load to cart: ") + QString::fromUtf8(reply.body));
            co_return;
        }
        const Json body = JsonText::parse(reply.body);
        const JsonReader r(body, QStringLiteral("load-to-cart reply"));
        const qint64 itemsAdded = r.optionalInt(QStringLiteral("itemsAdded"), 0);
        const std::optional<QString> seatId = r.nullableString(QStringLiteral("seatId"));
        if (itemsAdded <= 0 || !seatId)
            co_return; // nothing new in the cart: no reason to wait for it
        cartSeatId = seatId;
    } catch (...) {
        Log::line(preorderCartLoadComponent, QStringLiteral("Error loading to cart: ") + exceptionText(std::current_exception()));
        co_return;
    }
    // Each attempt waits before it asks, so with the defaults the waiting adds up to at most 10 x
    // 300 ms = 3 s, plus the time of the requests. When the attempts run out the coroutine simply
    // ends.
    for (int attempt = 1; attempt <= options.maxPolls; ++attempt) {
        co_await QCoro::sleepFor(options.pollDelay);
        // Checked after the wait, since the screen may have gone during it; an empty callback
        // means the polls run on.
        if (stillWanted && !stillWanted())
            co_return; // the map has gone: nobody opens the cart from here
        try {
            if (co_await cartReady(http, *cartSeatId)) {
                // Counts the waits alone, not the request times: success on the fourth attempt
                // logs 1200ms with the default delay.
                Log::line(preorderCartLoadComponent, QStringLiteral("Cart ready after %1ms").arg(options.pollDelay.count() * attempt));
                co_return;
            }
        } catch (...) {
            // This attempt failed; the next one asks again.
        }
    }
}

// Checks and marks in one call. After true, endLoad must follow on every path, or this pre-order
// is refused for as long as the process runs.
bool beginLoad(const QString &preOrderId) {
    if (running().contains(preOrderId))
        return false;
    running().insert(preOrderId);
    return true;
}

void endLoad(const QString &preOrderId) { running().remove(preOrderId); }

} // namespace PreOrderCartLoad
