/*
 * Adds or strips an id's prefix after testing for it, so adding one twice changes nothing.
 */
#include "core/utils/ids.h"

namespace Ids {

namespace {
QString withPrefix(const QString &id, const QString &prefix) {
    return id.startsWith(prefix) ? id : prefix + id;
}
QString withoutPrefix(const QString &id, const QString &prefix) {
    // Only one leading prefix goes: "/seat/12" gives "12", and "12" stays.
    return id.startsWith(prefix) ? id.mid(prefix.size()) : id;
}
} // namespace

QString withSeatPrefix(const QString &id) { return withPrefix(id, seatPrefix); }
QString withoutSeatPrefix(const QString &id) { return withoutPrefix(id, seatPrefix); }
QString withBranchPrefix(const QString &id) { return withPrefix(id, branchPrefix); }
QString withoutBranchPrefix(const QString &id) { return withoutPrefix(id, branchPrefix); }

QString branchKey(const QString &branchId) {
    const qsizetype slash = branchId.lastIndexOf(QLatin1Char('/'));
    // "/branch/42" has its last slash at 7, so the key is "42"; an id ending in a slash gives an
    // empty key.
    return slash < 0 ? branchId : branchId.mid(slash + 1);
}

} // namespace Ids
