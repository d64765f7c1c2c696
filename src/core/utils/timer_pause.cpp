/*
 * Waits on a shared event that the timer sets one loop turn late, while the frame's handle keeps
 * the timer running.
 */
#include "core/utils/timer_pause.h"

#include "core/utils/async_event.h"

#include <QTimer>
#include <memory>

QCoro::Task<> pauseOn(TimerSource &timers, std::chrono::milliseconds delay) {
    auto fired = std::make_shared<AsyncEvent>();
    const std::unique_ptr<TimerHandle> timer =
        timers.singleShot(delay, [fired] { QTimer::singleShot(0, [fired] { fired->set(); }); });
    co_await fired->wait();
}
