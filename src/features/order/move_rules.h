#pragma once

#include "core/auth/auth_state.h"
#include "core/utils/async_value.h"

#include <QString>
#include <exception>

// What the split move and the table transfer share beside the seat picker.
namespace MoveRules {

// Who moves: the signed-in user's id, "/staff/unknown" while nobody is known.
QString staffId(const AsyncValue<AuthState> &auth);

// Whether a failed move may still have happened on the backend: true unless the backend answered
// with an HTTP status (a refusal). A time-out or a broken connection leaves it open.
bool mayHaveHappened(const std::exception_ptr &error);

} // namespace MoveRules
