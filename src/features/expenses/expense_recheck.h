#pragma once

#include "core/services/unsettled_requests.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

class AppServices;

// An expense whose reply did not prove whether the backend recorded it. The till cannot list
// expenses, so nothing can be looked up: its entry in the record of unsettled requests holds the
// branch's gate until the request can no longer land ("Geprüft" meanwhile only says until when to
// wait); from then on the next expense asks first, as after any unknown outcome, and sends once
// staff confirm. A restarted till holds it the same way.
namespace ExpenseRecheck {

// When an expense sent at `sentAt` can no longer land.
QDateTime settledAt(AppServices &app, const QDateTime &sentAt);

// The expense `send` of `branchId` was said as unknown: held until its time, then asking first.
void keepOpen(AppServices &app, const QString &branchId, const QString &send, const QDateTime &sentAt);

// At the time it can no longer land: its gate asks first from now on.
QCoro::Task<UnsettledRequests::Reread> reread(AppServices &app, QString key, QString send);

// What a restarted till runs for an expense left open.
void startRoad(AppServices &app);
// What the road reads of its entries (their send), for the record's check when it is read at start.
UnsettledRequests::EntryRules entryRules(AppServices &app);

} // namespace ExpenseRecheck
