/*
 * Backs the timer interface with one QTimer per handle; the three factory methods differ only in
 * the single-shot flag and the timer type, and the timer starts as its handle is built.
 */
#include "core/utils/timer_source.h"

#include <QTimer>

namespace {

class QtTimerHandle final : public TimerHandle {
public:
    QtTimerHandle(std::chrono::milliseconds interval, bool single, std::function<void()> callback,
                  Qt::TimerType type = Qt::CoarseTimer) {
        _timer.setSingleShot(single);
        _timer.setInterval(interval);
        _timer.setTimerType(type);
        // The timer is also the context object, so the connection ends with it.
        QObject::connect(&_timer, &QTimer::timeout, &_timer, std::move(callback));
        _timer.start();
    }

private:
    // Held by value: destroying the handle destroys the timer, which stops it.
    QTimer _timer;
};

} // namespace

std::unique_ptr<TimerHandle> QtTimerSource::singleShot(std::chrono::milliseconds delay, std::function<void()> fire) {
    return std::make_unique<QtTimerHandle>(delay, true, std::move(fire));
}

std::unique_ptr<TimerHandle> QtTimerSource::periodic(std::chrono::milliseconds interval, std::function<void()> tick) {
    return std::make_unique<QtTimerHandle>(interval, false, std::move(tick));
}

std::unique_ptr<TimerHandle> QtTimerSource::preciseSingleShot(std::chrono::milliseconds delay, std::function<void()> fire) {
    return std::make_unique<QtTimerHandle>(delay, true, std::move(fire), Qt::PreciseTimer);
}
