/*
 * Posts a checkout and sorts the result by what it proves about the booking. send() logs the
 * exchange and either returns the invoice or throws; checkout() wraps it, logs whatever was thrown
 * and passes it on, turning a time-out into the checkout's own type. The caller can thus tell a
 * refusal from an outcome that is not known.
 */
#include "core/services/order_service.h"

#include "core/config/api_config.h"
#include "core/network/plain_http_client.h"
#include "core/network/request_outcome.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"

namespace {
const QString orderServiceComponent = QStringLiteral("OrderService");
const QString checkoutPath = QStringLiteral("/api/cart/checkout");

// For the log line only: an invoice without "id" is logged as "null" and the checkout still
// succeeds.
QString idText(const Json &reply) {
    const auto it = reply.find("id");
    if (it == reply.end())
        return QStringLiteral("null");
    return JsonText::asText(*it);
}
} // namespace

QCoro::Task<Json> OrderService::checkout(CheckoutRequest request) {
    try {
        // Awaited inside the try block: handing on the task without awaiting it would let the
        // errors of send() pass the handlers below.
        co_return co_await send(std::move(request));
    } catch (const TimeoutError &timeout) {
        Log::line(orderServiceComponent, QStringLiteral("Checkout exception: ") + timeout.message());
        // Still a TimeoutError by inheritance, so a caller that tells the two apart must catch
        // this type before the base.
        throw CheckoutTimeoutError(timeout.message());
    } catch (...) {
        Log::line(orderServiceComponent, QStringLiteral("Checkout exception: ") +
                                 exceptionText(std::current_exception()));
        // Rethrown unchanged, so that a refusal or an unknown outcome keeps its type, status and
        // backend text.
        throw;
    }
}

QCoro::Task<Json> OrderService::send(CheckoutRequest request) {
    // Serialised once, so the body in the log is the very text that is sent.
    const QByteArray body = JsonText::dump(request.toJson());
    Log::line(orderServiceComponent, QStringLiteral("Processing checkout for seat: ") + request.seat +
                             QStringLiteral(" with payment: ") + request.paymentMethodId);
    Log::line(orderServiceComponent, QStringLiteral("Request URL: ") + _config.baseUrl() + checkoutPath);
    Log::line(orderServiceComponent, QStringLiteral("Split checkout: ") +
                             (request.isSplit() ? QStringLiteral("true") : QStringLiteral("false")));
    if (request.isSplit())
        Log::line(orderServiceComponent, QStringLiteral("Split items: %1 items").arg(request.splitItems->size()));
    Log::line(orderServiceComponent, QStringLiteral("Request body: ") + QString::fromUtf8(body));

    // Booked at most once: a lost reply is reported, never followed by a copy of the request.
    constexpr bool sendOnce = true;
    const HttpReply reply = co_await _http.request("POST", checkoutPath, body, _checkoutLimit, sendOnce);
    const QString replyText = QString::fromUtf8(reply.body);
    Log::line(orderServiceComponent, QStringLiteral("Response status: %1").arg(reply.statusCode));
    Log::line(orderServiceComponent, QStringLiteral("Response body: ") + replyText);

    // For example, 404 ends as CheckoutRefusedError, while 503 and 204 both end as
    // OutcomeUnknownError.
    if (reply.statusCode != 200) {
        const QString statusAndBody = QString::number(reply.statusCode) + QStringLiteral(" - ") + replyText;
        Log::line(orderServiceComponent, QStringLiteral("Checkout failed: ") + statusAndBody);
        const QString message = QStringLiteral("Failed to process checkout: ") + statusAndBody;
        // A gateway or the backend failing on its side, or a success of another kind, does not
        // prove that nothing was booked; a 3xx or 4xx refusal does.
        if (reply.statusCode >= 500 || (reply.statusCode >= 200 && reply.statusCode <= 299))
            throw OutcomeUnknownError(message, backendMessage(reply), reply.statusCode);
        throw CheckoutRefusedError(message, reply.statusCode, backendMessage(reply));
    }
    // A 200 whose body is cut or not the invoice: the booking may well exist.
    Json invoice = JsonText::tryParse(reply.body);
    // Discarded means the body did not parse; an array or a bare string does parse but is no
    // invoice either.
    if (invoice.is_discarded() || !invoice.is_object())
        throw OutcomeUnknownError(QStringLiteral("Invalid checkout response: expected an object"), {}, reply.statusCode);
    Log::line(orderServiceComponent, QStringLiteral("Checkout successful: ") + idText(invoice));
    co_return invoice;
}
