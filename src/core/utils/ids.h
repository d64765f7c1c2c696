#pragma once

#include <QString>

// The backend writes seat ids as "/seat/<key>" and branch ids as "/branch/<key>"; the client
// accepts both forms and adds or strips the prefix where a request needs one form.
namespace Ids {

inline const QString seatPrefix = QStringLiteral("/seat/");
inline const QString branchPrefix = QStringLiteral("/branch/");

QString withSeatPrefix(const QString &id);
QString withoutSeatPrefix(const QString &id);
QString withBranchPrefix(const QString &id);
QString withoutBranchPrefix(const QString &id);

// The text after the last "/" of a branch id, or the whole id when it has none. Routes, the
// staff list and special-booking seat ids carry this key.
QString branchKey(const QString &branchId);

} // namespace Ids
