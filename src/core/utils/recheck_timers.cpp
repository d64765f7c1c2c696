#include "core/utils/recheck_timers.h"

#include "core/utils/clock.h"
#include "core/utils/timer_source.h"

#include <algorithm>

RecheckTimers::RecheckTimers(Clock &clock, std::function<TimerSource &()> timers, QObject *parent)
    : QObject(parent), _clock(clock), _timerSource(std::move(timers)) {}

RecheckTimers::~RecheckTimers() = default;

QDateTime RecheckTimers::recheckAt(const QDateTime &sentAt, std::chrono::milliseconds requestLimit) {
    return sentAt.addMSecs(2 * requestLimit.count() + std::chrono::milliseconds(margin).count());
}

QString RecheckTimers::clockText(const QDateTime &at) { return clockText(at.toLocalTime().time()); }

QString RecheckTimers::clockText(const QTime &at) { return at.toString(QStringLiteral("HH:mm:ss")); }

QString RecheckTimers::minuteText(const QDateTime &at) {
    return at.toLocalTime().time().toString(QStringLiteral("HH:mm"));
}

void RecheckTimers::schedule(const QString &key, const QDateTime &at, std::function<void()> recheck) {
    const qint64 left = std::max<qint64>(0, _clock.now().msecsTo(at));
    std::shared_ptr<TimerHandle> timer(_timerSource().singleShot(
        std::chrono::milliseconds(left), [this, key, recheck = std::move(recheck)] {
            // Only this timer's own entry is taken: a re-read scheduled by the call below, or
            // before it, stays. The fired timer is let go on a later turn, never inside its own
            // call.
            std::shared_ptr<TimerHandle> fired;
            const auto it = _timers.find(key);
            if (it != _timers.end()) {
                fired = std::move(it->timer);
                _timers.erase(it);
            }
            QMetaObject::invokeMethod(this, [fired = std::move(fired)] {}, Qt::QueuedConnection);
            recheck();
        }));
    // A replaced timer is dropped here and so cancelled.
    _timers.insert(key, Scheduled{std::move(timer), at});
}

void RecheckTimers::cancel(const QString &key) { _timers.remove(key); }

QDateTime RecheckTimers::dueAt(const QString &key) const {
    const auto it = _timers.constFind(key);
    return it == _timers.cend() ? QDateTime() : it->at;
}
