#pragma once

#include "core/auth/auth_state.h"
#include "core/auth/models/staff_member.h"

#include <QString>
#include <optional>

// Who books a payment, a special booking or a voucher sale, as the backend records it.
struct StaffIdentity {
    QString id;   // the last "/"-segment of the staff member's (else the session's, else the user's) id
    QString name; // "first last" of the staff member, else of the signed-in user
};

// The selected staff member first, then the session's staff id or signed-in user; "unknown" and
// `nameWhenNobody` when nobody is known.
StaffIdentity staffIdentity(const std::optional<StaffMember> &member, const std::optional<AuthState> &session,
                            const QString &nameWhenNobody);
