#pragma once

#include "core/providers/closing_providers.h"
#include "core/services/unsettled_closures.h"
#include "core/services/unsettled_requests.h"
#include "shared/widgets/checked_first_guard.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <optional>

class AppServices;

// A day closing whose create request went out: what identifies the stored closing it made.
struct SentDayClosing {
    QString branchId;     // as the screen's route gives it: the key of the stored closings' list
    QString date;         // "yyyy-MM-dd", as sent
    QString staffName;    // as sent
    QSet<QString> before; // the ids of the stored closings read just before the send
    bool print = false;   // "Abschließen & Bondrucken" was chosen

    // What the record keeps of it (beside the branch), and the closing read back from its entry.
    Json details() const;
    // Throws for details this road did not write (the record's check when it is read); `read`
    // never throws.
    static SentDayClosing fromEntry(const UnsettledRequest &entry, const QString &branchId);
    static std::optional<SentDayClosing> read(const UnsettledRequest &entry, const QString &branchId);
};

// Settling a day closing whose reply did not prove whether the backend stored it.
namespace DayClosingRecheck {

// "Zuerst prüfen" of the create button when the last closing's outcome could not be read.
const CheckedFirstForm &askFirstForm();

// The stored closing the request made: one whose id was not listed before the send, stored for
// the date sent under the staff name sent, and not by the backend on its own.
std::optional<TurnoverHistoryEntry> findSent(const TurnoverHistory &history, const SentDayClosing &sent);

// At the re-read time: reads the branch's stored closings anew and tells staff, in a message that
// stays until "OK", whether the closing was made; the record's entry is settled before. One found
// is printed as its reply would have printed it when printing was chosen and `printNow` (a
// restarted till prints nothing by itself: its message offers "Bon drucken"); otherwise the
// message points to its card. Not found, a closing may be created again. A list that cannot be
// read leaves the wait in place; an entry that ended meanwhile (a change of server) is not told.
QCoro::Task<UnsettledClosures::Reread> settle(AppServices &app, SentDayClosing sent, bool printNow);

// What a restarted till runs for a day closing left open.
void startRoad(AppServices &app);
// What the road reads of its entries, for the record's check when it is read at start.
UnsettledRequests::EntryRules entryRules(AppServices &app);

} // namespace DayClosingRecheck
