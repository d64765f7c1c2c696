#pragma once

#include "core/error/error_info.h"

#include <exception>

class MessageCenter;

// Turns any failure into the German texts staff sees. Request failures of the shared client are
// told apart by kind and, for a bad response, by status; socket failures of the plain client say
// "no connection"; everything else shows its own text, or the German reason for one whose own text
// is technical (failure_reason.h).
namespace ErrorHandler {

ErrorInfo handleError(const std::exception_ptr &failure);
ErrorInfo handleError(const std::exception &failure);

// Shows the failure as an error snack bar at once, over whatever is shown (which comes back after
// it, unless it is a toast).
void showErrorSnackBar(MessageCenter &messages, const std::exception_ptr &failure);

} // namespace ErrorHandler
