#pragma once

#include "core/providers/closing_providers.h"
#include "core/services/unsettled_closures.h"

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
};

// Settling a day closing whose reply did not prove whether the backend stored it.
namespace DayClosingRecheck {

// The stored closing the request made: one whose id was not listed before the send, stored for
// the date sent under the staff name sent, and not by the backend on its own.
std::optional<TurnoverHistoryEntry> findSent(const TurnoverHistory &history, const SentDayClosing &sent);

// At the re-read time: reads the branch's stored closings anew and tells staff, in a message that
// stays until "OK", whether the closing was made. One found is printed as its reply would have
// printed it when printing was chosen; otherwise the message points to its card. Not found, a
// closing may be created again. A list that cannot be read leaves the wait in place.
QCoro::Task<UnsettledClosures::Reread> settle(AppServices &app, SentDayClosing sent);

} // namespace DayClosingRecheck
