#pragma once

#include "core/network/app_error.h"

#include <exception>

// A request that books or changes money failed in a way its reply does not prove: the connection
// was lost after the request went out, the body was cut or not the JSON expected, a gateway or
// the backend answered 5xx, or no answer came in time. The backend may have acted. Services throw
// this in place of a plain ServiceError so that screens can tell staff what to check.
class OutcomeUnknownError : public ServiceError {
public:
    using ServiceError::ServiceError;
};

// True when `error` leaves open whether the backend acted on the request: OutcomeUnknownError,
// time-outs, transport failures other than a refused connection or an unknown host, a reply of
// 5xx, or a 2xx reply that could not be read. A ServiceError (a status the backend gave with
// its own text) and every 4xx are certain failures: nothing happened.
bool outcomeUnknown(const std::exception_ptr &error);
