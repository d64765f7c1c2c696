#pragma once

#include "core/network/http_reply.h"

#include <QCoroTask>
#include <QString>

class ApiClient;

// POSTs a request that stores a booking (a closing, a shift closure) through the shared client:
// sent once, never resent by any layer. A 200 whose body is not a JSON object leaves open whether
// it was stored and throws OutcomeUnknownError; other statuses arrive as ApiClient gives them.
QCoro::Task<HttpReply> postBooking(ApiClient &api, QString path, Json body);
