/*
 * Keeps a second closure of the same kind from being sent for a branch by holding an entry in the
 * shared record, one key per kind and branch. holdWhileSending() comes before the request;
 * release() follows when the outcome is proved, settleAt() when it is not, which sets a time and
 * schedules a re-read. Whether something is held or asks first is read from the record each time.
 * _sendingHere adds only which requests this run still awaits, and so decides whether heldUntil()
 * has a time to give.
 */
#include "core/services/unsettled_closures.h"

#include "core/utils/clock.h"
#include "core/utils/ids.h"
#include "core/utils/log.h"
#include "core/utils/recheck_timers.h"

namespace {
const QString unsettledClosuresComponent = QStringLiteral("Closures");
const QString closureKeyPrefix = QStringLiteral("closure-");
} // namespace

UnsettledClosures::UnsettledClosures(UnsettledRequests &record, Clock &clock, QObject *parent)
    : QObject(parent), _record(record), _clock(clock) {
    // The record reports keys of other requests as well; the prefix picks out the closures.
    connect(&_record, &UnsettledRequests::changed, this, [this](const QString &key) {
        if (!key.startsWith(closureKeyPrefix))
            return;
        // Dropped before the signal goes on, so listeners see the new state; a mark left behind
        // would make a later entry under the same key look as if it were still being sent.
        if (const std::optional<UnsettledRequest> entry = _record.find(key); !entry || !entry->holds())
            _sendingHere.remove(key);
        emit changed(key);
    });
}

UnsettledKind UnsettledClosures::kindOf(Kind kind) {
    return kind == Kind::dayClosing ? UnsettledKind::dayClosing : UnsettledKind::shiftClosure;
}

QString UnsettledClosures::heldText(const QString &closure, const QDateTime &until, const QDateTime &now) {
    if (!until.isValid())
        return QStringLiteral("Der letzte %1 wird noch erstellt – bitte warten").arg(closure);
    // A time equal to now counts as passed. At 14:00, an until of 14:00 only asks to wait, while
    // 14:05 also names the time.
    if (until <= now)
        return QStringLiteral("Der letzte %1 wird noch geprüft – bitte warten").arg(closure);
    return QStringLiteral("Der letzte %1 wird noch geprüft – bitte bis %2 Uhr warten").arg(closure, RecheckTimers::clockText(until));
}

QString UnsettledClosures::keyOf(Kind kind, const QString &branch) {
    // Day and shift closures of one branch get different keys, so holding one does not block the
    // other.
    return closureKeyPrefix + (kind == Kind::dayClosing ? QStringLiteral("day|") : QStringLiteral("shift|")) +
           Ids::branchKey(branch);
}

std::optional<UnsettledRequest> UnsettledClosures::entryOf(Kind kind, const QString &branch) const {
    return _record.find(keyOf(kind, branch));
}

bool UnsettledClosures::isHeld(Kind kind, const QString &branch) const {
    const std::optional<UnsettledRequest> entry = entryOf(kind, branch);
    return entry && entry->holds();
}

QDateTime UnsettledClosures::heldUntil(Kind kind, const QString &branch) const {
    const std::optional<UnsettledRequest> entry = entryOf(kind, branch);
    if (!entry || !entry->holds() || _sendingHere.contains(entry->key))
        return {};
    // A list that could not be read is read again a little later: that is when to come back.
    const QDateTime next = _record.nextReadAt(entry->key);
    // The later time wins: recheckAt 14:05 with a next read at 14:07 gives 14:07; with no next
    // read it stays 14:05.
    return next.isValid() && next > entry->recheckAt ? next : entry->recheckAt;
}

bool UnsettledClosures::asksFirst(Kind kind, const QString &branch) const {
    const std::optional<UnsettledRequest> entry = entryOf(kind, branch);
    return entry && entry->state == UnsettledRequest::State::askFirst;
}

bool UnsettledClosures::holdWhileSending(Kind kind, const QString &branch, UnsettledRequest entry) {
    entry.key = keyOf(kind, branch);
    // Checked before anything is written, so an entry already there is not overwritten.
    if (_record.find(entry.key))
        return false;
    entry.kind = kindOf(kind);
    entry.branch = Ids::branchKey(branch);
    entry.state = UnsettledRequest::State::sending;
    entry.askReason = UnsettledRequest::AskReason::none;
    // Stored with the entry and built from its recheckAt, because a later run has no sending mark
    // to go by.
    entry.waitText = heldText(kind == Kind::dayClosing ? QStringLiteral("Tagesabschluss")
                                                        : QStringLiteral("Zwischenabschluss"),
                              entry.recheckAt, _clock.now());
    // In the set before the write tells the screens, so they say "wird noch erstellt".
    _sendingHere.insert(entry.key);
    if (!_record.write(entry)) {
        _sendingHere.remove(entry.key);
        return false;
    }
    return true;
}

bool UnsettledClosures::release(Kind kind, const QString &branch) {
    const QString key = keyOf(kind, branch);
    // Removed even if settling then fails; an entry that still holds then shows its recheck time
    // through heldUntil().
    _sendingHere.remove(key);
    return _record.settle(key);
}

void UnsettledClosures::settleAt(Kind kind, const QString &branch, const QDateTime &at, Recheck recheck) {
    const QString key = keyOf(kind, branch);
    // Removed before the write, so whoever reacts to the record's change already gets a time from
    // heldUntil().
    _sendingHere.remove(key);
    std::optional<UnsettledRequest> entry = _record.find(key);
    if (!entry || !entry->holds())
        return; // ended meanwhile (the till changed server): nothing to read
    entry->state = UnsettledRequest::State::unsettled;
    entry->recheckAt = at;
    entry->waitText = heldText(kind == Kind::dayClosing ? QStringLiteral("Tagesabschluss")
                                                         : QStringLiteral("Zwischenabschluss"),
                               at, _clock.now());
    // A failed write is only logged; the re-read below is scheduled all the same.
    if (!_record.write(*entry))
        Log::line(unsettledClosuresComponent, QStringLiteral("❌ %1 could not be written as unsettled").arg(key));
    Log::line(unsettledClosuresComponent, QStringLiteral("%1 held until %2").arg(key, at.toString(Qt::ISODate)));
    _record.rereadAt(key, std::move(recheck));
    // Sent after scheduling, since heldUntil() also looks at the next read, which was not yet set
    // during the write.
    emit changed(key);
}
