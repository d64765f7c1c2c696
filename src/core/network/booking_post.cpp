/*
 * Posts a booking through ApiClient with sendOnce set and checks that the answer can be read.
 */
#include "core/network/booking_post.h"

#include "core/network/api_client.h"
#include "core/network/request_outcome.h"

QCoro::Task<HttpReply> postBooking(ApiClient &api, QString path, Json body) {
    ApiClient::Options once;
    once.sendOnce = true;
    HttpReply reply = co_await api.post(std::move(path), std::move(body), once);
    // Only status 200 must carry an object; a 201 with an empty body passes through.
    if (reply.statusCode == 200 && !reply.data.is_object())
        throw OutcomeUnknownError(QStringLiteral("Die Antwort des Servers ist nicht lesbar."));
    co_return reply;
}
