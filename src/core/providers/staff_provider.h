#pragma once

#include "core/auth/models/staff_member.h"
#include "core/utils/keyed_cache.h"

#include <QCoroTask>
#include <QList>

class ApiClient;

using StaffList = QList<StaffMember>;

// The staff of a branch, keyed by the branch id as the session holds it. Each branch's list is
// fetched once and kept for the run (new staff show up after a restart); a change of server
// clears it. The prefixed and the bare id are separate entries that ask for the same list.
class StaffProvider {
public:
    explicit StaffProvider(ApiClient &client);

    QCoro::Task<StaffList> read(QString branchId) { return _cache.read(branchId); }
    AsyncValue<StaffList> peek(const QString &branchId) const { return _cache.peek(branchId); }
    KeyedCacheSignals *notifier() const { return _cache.notifier(); }
    void clear() { _cache.clear(); }

    // GET "/api/pos/staff/<branch key>"; the reply's "staff" list, every element read strictly.
    static QCoro::Task<StaffList> load(ApiClient &client, QString branchId);
    static QString staffPath(const QString &branchId);

private:
    KeyedCache<StaffList> _cache;
};
