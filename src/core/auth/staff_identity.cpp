/*
 * Turns what is known about staff member and session into one id and one name.
 */
#include "core/auth/staff_identity.h"

StaffIdentity staffIdentity(const std::optional<StaffMember> &member, const std::optional<AuthState> &session,
                            const QString &nameWhenNobody) {
    const std::optional<User> user = session ? session->user : std::nullopt;
    QString id = QStringLiteral("unknown");
    // Id and name fall back separately: with only a session staff id, the id is that staff's while
    // the name is the signed-in user's.
    if (member)
        id = member->id;
    else if (session && session->selectedStaffId)
        id = *session->selectedStaffId;
    else if (user)
        id = user->id;
    QString name = nameWhenNobody;
    if (member)
        name = member->firstName + QLatin1Char(' ') + member->lastName;
    else if (user)
        name = user->firstName + QLatin1Char(' ') + user->lastName;
    // "a/b/12" gives "12"; an id without a slash, such as "unknown", passes whole.
    return StaffIdentity{id.section(QLatin1Char('/'), -1), name};
}
