#pragma once

#include "core/auth/models/staff_member.h"
#include "core/models/shift_closure_data.h"
#include "core/models/shift_closure_history_entry.h"
#include "core/utils/keyed_cache.h"

#include <QCoroTask>
#include <QList>

class ApiClient;

using ShiftClosureStaff = QList<StaffMember>;
using ShiftClosureHistory = QList<ShiftClosureHistoryEntry>;

// The three loaders of the shift closure, each result (value or error) kept per key for the run:
// the staff of a branch (names for the creation dialog, POS PINs for its check), a stored shift
// closure by its id, and a branch's list of stored shift closures. Only the history is reloaded
// (refresh, retry, a new closure); a change of server clears all three. Branch ids go into the
// paths as the screen's route gives them, with no prefix stripped, as the day closing does.
class ShiftClosureProviders {
public:
    explicit ShiftClosureProviders(ApiClient &client);

    // Keyed by branch id; GET "/api/pos/staff/<branchId>". Separate from StaffProvider, whose
    // path takes the bare branch key: this one asks with the key exactly as given.
    KeyedCache<ShiftClosureStaff> &staffList() { return _staffList; }
    // Keyed by the shift-closure id as given; GET "/api/pos/shift-closure/<id after its last '/'>".
    KeyedCache<ShiftClosureData> &detail() { return _detail; }
    // Keyed by branch id; GET "/api/pos/shift-closure/history/<branchId>?limit=20".
    KeyedCache<ShiftClosureHistory> &history() { return _history; }

    void clear();

    static QCoro::Task<ShiftClosureStaff> loadStaffList(ApiClient &client, QString branchId);
    static QCoro::Task<ShiftClosureData> loadDetail(ApiClient &client, QString shiftClosureId);
    static QCoro::Task<ShiftClosureHistory> loadHistory(ApiClient &client, QString branchId);

    static constexpr int historyLimit = 20;

private:
    KeyedCache<ShiftClosureStaff> _staffList;
    KeyedCache<ShiftClosureData> _detail;
    KeyedCache<ShiftClosureHistory> _history;
};
