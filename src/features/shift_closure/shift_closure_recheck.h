#pragma once

#include "core/providers/shift_closure_providers.h"
#include "core/services/unsettled_closures.h"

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
};

// Settling a shift closure whose reply did not prove whether the backend stored it.
namespace ShiftClosureRecheck {

// The stored closure the request made: one whose id was not listed before the send, for the
// date sent, naming exactly the staff sent (in any order).
std::optional<ShiftClosureHistoryEntry> findSent(const ShiftClosureHistory &history, const SentShiftClosure &sent);

// At the re-read time: reads the branch's stored closures anew and tells staff, in a message that
// stays until "OK", whether the closure was made. One found is printed as its reply would have
// printed it when printing was chosen; otherwise the message points to its card. Not found, a
// closure may be created again. A list that cannot be read leaves the wait in place.
QCoro::Task<UnsettledClosures::Reread> settle(AppServices &app, SentShiftClosure sent);

} // namespace ShiftClosureRecheck
