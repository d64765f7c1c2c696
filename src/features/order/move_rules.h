#pragma once

#include "core/auth/auth_state.h"
#include "core/utils/async_value.h"

#include <QString>

// What the split move and the table transfer share beside the seat picker.
namespace MoveRules {

enum class Move { split, transfer };

// Who moves: the signed-in user's id, "/staff/unknown" while nobody is known.
QString staffId(const AsyncValue<AuthState> &auth);

// What a way back or another move is told while a move runs.
QString moveRunningText();

// The red snack bar's prefix of a failed move.
QString failurePrefix(Move move);

// After a move whose reply does not prove that nothing moved (a gateway error, a cut or
// unreadable reply, a lost connection, a time-out): what may have happened and what to check.
QString unknownOutcomeHint(Move move, const QString &targetSeatName);

} // namespace MoveRules
