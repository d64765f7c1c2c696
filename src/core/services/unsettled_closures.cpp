#include "core/services/unsettled_closures.h"

#include "core/utils/clock.h"
#include "core/utils/exception_text.h"
#include "core/utils/ids.h"
#include "core/utils/job_runner.h"
#include "core/utils/log.h"
#include "core/utils/recheck_timers.h"

#include <QPointer>

namespace {
const QString unsettledClosuresComponent = QStringLiteral("Closures");
} // namespace

UnsettledClosures::UnsettledClosures(RecheckTimers &rechecks, Clock &clock, JobRunner &jobs, QObject *parent)
    : QObject(parent), _rechecks(rechecks), _clock(clock), _jobs(jobs) {}

QString UnsettledClosures::timeText(const QDateTime &at) {
    return RecheckTimers::clockText(at);
}

QString UnsettledClosures::heldText(const QString &closure, const QDateTime &until, const QDateTime &now) {
    if (!until.isValid())
        return QStringLiteral("Der letzte %1 wird noch erstellt – bitte warten").arg(closure);
    if (until <= now)
        return QStringLiteral("Der letzte %1 wird noch geprüft – bitte warten").arg(closure);
    return QStringLiteral("Der letzte %1 wird noch geprüft – bitte bis %2 Uhr warten").arg(closure, timeText(until));
}

QString UnsettledClosures::keyOf(Kind kind, const QString &branch) {
    return (kind == Kind::dayClosing ? QStringLiteral("closure-day|") : QStringLiteral("closure-shift|")) +
           Ids::branchKey(branch);
}

bool UnsettledClosures::isHeld(Kind kind, const QString &branch) const { return _held.contains(keyOf(kind, branch)); }

bool UnsettledClosures::isSending(Kind kind, const QString &branch) const {
    const auto it = _held.constFind(keyOf(kind, branch));
    return it != _held.cend() && !it->isValid();
}

QDateTime UnsettledClosures::heldUntil(Kind kind, const QString &branch) const {
    return _held.value(keyOf(kind, branch));
}

void UnsettledClosures::holdWhileSending(Kind kind, const QString &branch) {
    const QString key = keyOf(kind, branch);
    _held.insert(key, QDateTime());
    emit changed(key);
}

void UnsettledClosures::release(Kind kind, const QString &branch) { releaseKey(keyOf(kind, branch)); }

void UnsettledClosures::releaseKey(const QString &key) {
    _rechecks.cancel(key);
    if (_held.remove(key) > 0)
        emit changed(key);
}

void UnsettledClosures::settleAt(Kind kind, const QString &branch, const QDateTime &at, Recheck recheck) {
    settleAtKey(keyOf(kind, branch), at, std::move(recheck));
}

void UnsettledClosures::settleAtKey(const QString &key, const QDateTime &at, Recheck recheck) {
    _held.insert(key, at);
    QPointer<UnsettledClosures> self(this);
    _rechecks.schedule(key, at, [self, key, recheck = std::move(recheck)] {
        if (self)
            self->_jobs.run(unsettledClosuresComponent, [self, key, recheck] { return runRecheck(self, key, recheck); });
    });
    Log::line(unsettledClosuresComponent, QStringLiteral("%1 held until %2").arg(key, at.toString(Qt::ISODate)));
    emit changed(key);
}

QCoro::Task<> UnsettledClosures::runRecheck(QPointer<UnsettledClosures> self, QString key, Recheck recheck) {
    Reread outcome = Reread::readAgain;
    try {
        outcome = co_await recheck();
    } catch (...) {
        Log::line(unsettledClosuresComponent,
                  QStringLiteral("❌ Re-read of %1 failed: %2").arg(key, exceptionText(std::current_exception())));
    }
    if (!self || !self->_held.contains(key))
        co_return;
    if (outcome == Reread::settled) {
        self->releaseKey(key);
        co_return;
    }
    const QDateTime again = self->_clock.now().addSecs(readAgainDelay.count());
    self->settleAtKey(key, again, std::move(recheck));
}
