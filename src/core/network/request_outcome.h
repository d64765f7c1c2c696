#pragma once

#include "core/network/app_error.h"
#include "core/network/http_reply.h"

#include <exception>
#include <optional>

// A request that books or changes money failed in a way its reply does not prove: the connection
// was lost after the request went out, the body was cut or not the JSON expected, a gateway or
// the backend answered 5xx, or no answer came in time. The backend may have acted. Services throw
// this in place of a plain ServiceError so that screens can tell staff what to check.
class OutcomeUnknownError : public ServiceError {
public:
    // `backendText`: the backend's own words in its reply, when it gave any (backendMessage);
    // `status`: the reply's status, when one came.
    explicit OutcomeUnknownError(QString message, QString backendText = {}, std::optional<int> status = {})
        : ServiceError(std::move(message), status), _backendText(std::move(backendText)), _status(status) {}
    QString backendText() const { return _backendText; }
    std::optional<int> status() const { return _status; }

private:
    QString _backendText;
    std::optional<int> _status;
};

// True when `error` leaves open whether the backend acted on the request: OutcomeUnknownError,
// time-outs, transport failures other than a refused connection or an unknown host, a reply of
// 5xx, or a 2xx reply that could not be read. A ServiceError (a status the backend gave with
// its own text) and every 4xx are certain failures: nothing happened.
bool outcomeUnknown(const std::exception_ptr &error);

// The backend's own words in a reply: the text of its JSON "error" or "message" member. Empty for
// anything else (a gateway's HTML page, a body that is not JSON, a member that is not text), so
// that no page or transport text ever reaches staff as if the backend had said it.
QString backendMessage(const HttpReply &reply);
// The same for a caught error: an OutcomeUnknownError's backend text, or the reply a
// RequestFailure carries; empty for every other error.
QString backendMessage(const std::exception_ptr &error);
