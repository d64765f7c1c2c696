/*
 * Keeps an expense with an unknown outcome on record until it can no longer land, then makes the
 * branch's next expense ask first. In a running till keepOpen() sets up the wait; after a restart
 * startRoad() supplies the same step for entries read back from the record. Both end in reread(),
 * which changes the entry's state without sending anything.
 */
#include "features/expenses/expense_recheck.h"

#include "core/app_services.h"
#include "core/network/api_client.h"
#include "core/utils/log.h"
#include "core/utils/recheck_timers.h"
#include "features/expenses/expense_form.h"
#include "shared/widgets/checked_first_guard.h"

namespace ExpenseRecheck {

QDateTime settledAt(AppServices &app, const QDateTime &sentAt) {
    return RecheckTimers::recheckAt(sentAt, app.apiClient().receiveTimeout());
}

void keepOpen(AppServices &app, const QString &branchId, const QString &send, const QDateTime &sentAt) {
    // The end of the wait is derived from the send time, not from now, so it matches the time the
    // screen wrote into the entry and the one it tells staff.
    const QDateTime at = settledAt(app, sentAt);
    const CheckedFirstGuard gate(app, ExpenseForm::checkedFirst, branchId);
    AppServices *services = &app;
    const QString key = gate.key();
    // The closure runs long after this call, so it holds copies of the key and the send. The
    // services are held by pointer and must outlive the wait.
    gate.holdUntil(send, at, ExpenseForm::stillLandingText(RecheckTimers::clockText(at)),
                   [services, key, send] { return reread(*services, key, send); });
}

QCoro::Task<UnsettledRequests::Reread> reread(AppServices &app, QString key, QString send) {
    UnsettledRequests &record = app.unsettledRequests();
    // The entry is looked up again because it may have been settled or replaced during the wait;
    // without one that still holds, nothing is changed.
    if (const std::optional<UnsettledRequest> entry = CheckedFirstGuard::entryOf(record, key, send);
        entry && entry->holds()) {
        Log::line(QStringLiteral("ExpensesScreen"), QStringLiteral("%1 can no longer land: the next expense asks first").arg(key));
        // An expense cannot be looked up: the next one asks first, without a finding to name.
        record.askFirst(key, UnsettledRequest::AskReason::notLookedUp);
    }
    co_return UnsettledRequests::Reread::settled;
}

void startRoad(AppServices &app) {
    AppServices *services = &app;
    app.unsettledRequests().setRoad(UnsettledKind::expense,
                                    [services](const UnsettledRequest &entry) -> UnsettledRequests::Recheck {
                                        // Both are copied out of the entry, as the reference is
                                        // not to be relied on once the returned closure runs.
                                        const QString key = entry.key;
                                        const QString send = CheckedFirstGuard::sendOf(entry);
                                        return [services, key, send] { return reread(*services, key, send); };
                                    });
}

UnsettledRequests::EntryRules entryRules(AppServices &app) {
    UnsettledRequests::EntryRules rules;
    rules.check = &CheckedFirstGuard::checkSend;
    rules.readAt = [&app](const UnsettledRequest &, const QDateTime &sentAt) { return settledAt(app, sentAt); };
    return rules;
}

} // namespace ExpenseRecheck
