#pragma once

#include "core/services/unsettled_closures.h"
#include "core/services/unsettled_requests.h"
#include "core/utils/keyed_cache.h"
#include "shared/widgets/checked_first_guard.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class AppServices;

// Settling a closure (day closing or shift closure) whose create reply did not prove whether the
// backend stored it: the branch's stored closures are read anew once the request can no longer
// land, and staff are told in a message that stays what came of it. The kinds differ only in
// their list, how they find the closure sent, its receipt and their words.
namespace ClosureRecheck {

// The closure a re-read found: its id and the sentence that tells staff so.
struct Found {
    QString id;
    QString text;
};

// What one kind of closure gives the re-read.
struct Road {
    UnsettledClosures::Kind kind = UnsettledClosures::Kind::dayClosing;
    QString component; // of the kind's log lines
    QString branchId;  // as the screen's route gives it
    bool print = false; // printing was chosen with the create
    // Reads the branch's stored closures anew and finds the one sent; throws when they cannot be
    // read.
    std::function<QCoro::Task<std::optional<Found>>()> find;
    // Prints the stored closure with this id: the problem, or none.
    std::function<QCoro::Task<std::optional<QString>>(QString)> printStored;
    QString readFailedLog; // "❌ Stored closings not read for the check: "
    QString foundLog;      // "Day closing found after all: "
    QString notMadeLog;    // "Day closing of 2025-03-14 not made"
    QString notMadeText;   // what staff read when none was found
    QString printFailedText; // "%1": the problem
    QString printedText;
    QString notPrintedText; // printing was not chosen
};

// The "Zuerst prüfen" form of a closure kind's create button (`name`: "Tagesabschluss", looked for
// `whereToCheck`: "unter „Bisherige Abschlüsse“"). A closure is made, not booked: its question
// asks whether it was made ("erstellt") and to create it again only when it is missing.
CheckedFirstForm askFirstForm(QString id, UnsettledKind kind, const QString &name, const QString &whereToCheck);

// What a closure kind's road reads of its entries (`check`: its strict reader), for the record's
// check when it is read at start; such an entry is read again once its create can no longer land.
UnsettledRequests::EntryRules entryRules(AppServices &app, std::function<void(const UnsettledRequest &)> check);

// At the re-read time: finds the closure sent and tells staff whether it was made; the record's
// entry is settled before. One found is printed as its reply would have printed it when printing
// was chosen and `printNow` (a restarted till prints nothing by itself: its message offers "Bon
// drucken"). A list that cannot be read leaves the wait in place; an entry that ended meanwhile
// (a change of server) is not told.
QCoro::Task<UnsettledClosures::Reread> settle(AppServices &app, Road road, bool printNow);

// The branch's stored closures read anew through their cache, so a screen that shows the list
// shows this read too. Throws when they cannot be read.
template <typename History>
QCoro::Task<History> readAnew(KeyedCache<History> &stored, QString branchId) {
    stored.invalidate(branchId);
    co_return co_await stored.read(branchId);
}

// The ids of the stored closures `history` lists: a closure whose reply is lost is the one not
// among those read just before its send.
template <typename History>
QSet<QString> idsOf(const History &history) {
    QSet<QString> ids;
    for (const auto &entry : history)
        ids.insert(entry.id);
    return ids;
}

} // namespace ClosureRecheck
