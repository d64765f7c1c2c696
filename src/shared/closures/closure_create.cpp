/*
 * Takes a closure's single request through the record of unsettled requests, which keeps the
 * waiting state; the object itself holds just the app, the kind's words and the branch. The order
 * is hold before the send, then either release for a proven outcome or holdUntilSettled for an
 * unknown one. Both derive the re-read time from the send time and the client's receive timeout.
 */
#include "shared/closures/closure_create.h"

#include "core/app_services.h"
#include "core/error/error_info.h"
#include "core/error/message_center.h"
#include "core/error/outcome_unknown_message.h"
#include "core/error/settling_message.h"
#include "core/network/api_client.h"
#include "core/network/app_error.h"
#include "core/utils/clock.h"
#include "core/utils/recheck_timers.h"
#include "shared/widgets/checked_first_guard.h"

// The kind carries its ask-first form by reference, so that form must outlive this object, as the
// app must.
ClosureCreate::ClosureCreate(AppServices &app, Kind kind, QString branchId)
    : _app(app), _kind(std::move(kind)), _branchId(std::move(branchId)) {}

QString ClosureCreate::heldText() const {
    const UnsettledClosures &unsettled = _app.unsettledClosures();
    // Empty text means "not held" to tellWhenHeld, so the kind's own text must never be empty.
    if (!unsettled.isHeld(_kind.kind, _branchId))
        return {};
    return _kind.heldText(unsettled.heldUntil(_kind.kind, _branchId), _app.clock().now());
}

bool ClosureCreate::tellWhenHeld() const {
    const QString held = heldText();
    if (held.isEmpty())
        return false;
    showAppToast(_app.messages(), held, ToastType::Warning);
    return true;
}

bool ClosureCreate::hold(UnsettledRequest entry, bool tell) const {
    UnsettledClosures &unsettled = _app.unsettledClosures();
    // Overwrites whatever re-read time the caller put into the entry.
    entry.recheckAt = RecheckTimers::recheckAt(entry.sentAt, _app.apiClient().receiveTimeout());
    if (unsettled.holdWhileSending(_kind.kind, _branchId, std::move(entry)))
        return true;
    // Another screen of the branch may have sent one meanwhile, or the last one asks first.
    if (!unsettled.isHeld(_kind.kind, _branchId) && !unsettled.asksFirst(_kind.kind, _branchId))
        throw AppError(_kind.notWritten);
    // tellWhenHeld returns false without a message when nothing is held; what remains is an
    // earlier closure that asks first.
    if (tell && !tellWhenHeld())
        showAppToast(_app.messages(), CheckedFirstGuard::notSentText(_kind.askFirst, true), ToastType::Warning);
    return false;
}

void ClosureCreate::release() const { _app.unsettledClosures().release(_kind.kind, _branchId); }

void ClosureCreate::holdUntilSettled(const QDateTime &sentAt, const std::exception_ptr &failure,
                                     UnsettledClosures::Recheck recheck) const {
    // The same time goes into the message and the scheduled re-read, so staff read the moment that
    // really applies.
    const QDateTime at = RecheckTimers::recheckAt(sentAt, _app.apiClient().receiveTimeout());
    // Told whether or not the screen is still shown: the wait outlives it.
    showSettlingMessage(_app.messages(), UnsettledClosures::keyOf(_kind.kind, _branchId),
                        outcomeUnknownText(_kind.failedPrefix, _kind.mayHaveHappened(RecheckTimers::clockText(at)),
                                           failure),
                        ErrorColors::red, QStringLiteral("warning_amber"));
    _app.unsettledClosures().settleAt(_kind.kind, _branchId, at, std::move(recheck));
}
