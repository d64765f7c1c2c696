#pragma once

#include "core/providers/shift_closure_providers.h"
#include "core/services/unsettled_closures.h"
#include "core/services/unsettled_requests.h"
#include "shared/widgets/checked_first_guard.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class AppServices;

// A shift closure whose create request went out: what identifies the stored closure it made.
struct SentShiftClosure {
    QString branchId;       // as the screen's route gives it: the key of the stored closures' list
    QString date;           // "yyyy-MM-dd", as sent
    QStringList staffNames; // as sent
    QSet<QString> before;   // the ids of the stored closures read just before the send
    bool print = false;     // "Abschließen & Bondrucken" was chosen

    // What the record keeps of it (beside the branch), and the closure read back from its entry.
    Json details() const;
    // Throws for details this road did not write (the record's check when it is read); `read`
    // never throws.
    static SentShiftClosure fromEntry(const UnsettledRequest &entry, const QString &branchId);
    static std::optional<SentShiftClosure> read(const UnsettledRequest &entry, const QString &branchId);
};

// Settling a shift closure whose reply did not prove whether the backend stored it.
namespace ShiftClosureRecheck {

// "Zuerst prüfen" of the create button when the last closure's outcome could not be read.
const CheckedFirstForm &askFirstForm();

// The stored closure the request made: one whose id was not listed before the send, for the
// date sent, naming exactly the staff sent (in any order).
std::optional<ShiftClosureHistoryEntry> findSent(const ShiftClosureHistory &history, const SentShiftClosure &sent);

// At the re-read time: reads the branch's stored closures anew and tells staff, in a message that
// stays until "OK", whether the closure was made; the record's entry is settled before. One found
// is printed as its reply would have printed it when printing was chosen and `printNow` (a
// restarted till prints nothing by itself: its message offers "Bon drucken"); otherwise the
// message points to its card. Not found, a closure may be created again. A list that cannot be
// read leaves the wait in place; an entry that ended meanwhile (a change of server) is not told.
QCoro::Task<UnsettledClosures::Reread> settle(AppServices &app, SentShiftClosure sent, bool printNow);

// What a restarted till runs for a shift closure left open.
void startRoad(AppServices &app);
// What the road reads of its entries, for the record's check when it is read at start.
UnsettledRequests::EntryRules entryRules(AppServices &app);

} // namespace ShiftClosureRecheck
