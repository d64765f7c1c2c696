/*
 * Keeps timers on a simulated time line that starts at 0. singleShot() and periodic() both
 * register through add(), and the returned handle cancels its timer when destroyed. advance() is
 * what runs callbacks, synchronously on the caller's stack, moving _now and the optional clock
 * together through moveTo().
 */
#pragma once

#include "core/utils/timer_source.h"
#include "fake_clock.h"

#include <QList>
#include <chrono>
#include <memory>

// Timers that fire only when a test moves time on. Moving on fires every timer that falls due on
// the way, in time order, and moves the fake clock along (when one is given).
class FakeTimerSource final : public TimerSource {
public:
    explicit FakeTimerSource(FakeClock *clock = nullptr) : _clock(clock) {}

    std::unique_ptr<TimerHandle> singleShot(std::chrono::milliseconds delay, std::function<void()> fire) override {
        // An interval of 0 marks a timer that fires once.
        return add(delay, std::chrono::milliseconds(0), std::move(fire));
    }
    std::unique_ptr<TimerHandle> periodic(std::chrono::milliseconds interval, std::function<void()> tick) override {
        return add(interval, interval, std::move(tick));
    }

    // With a periodic timer of 100 ms and a single shot at 250, advance(300) from 0 fires at 100,
    // 200, 250 and 300; a timer due exactly at the target still fires.
    void advance(std::chrono::milliseconds by) {
        const std::chrono::milliseconds target = _now + by;
        // The search starts afresh after each callback, because a callback may add or cancel
        // timers, including ones due before the target.
        for (;;) {
            std::shared_ptr<Timer> next;
            for (const std::shared_ptr<Timer> &timer : std::as_const(_timers)) {
                // The strict comparison between due times lets the timer added first win a tie.
                if (timer->alive && timer->due <= target && (!next || timer->due < next->due))
                    next = timer;
            }
            if (!next)
                break;
            // Time moves before the callback runs, so the callback sees its own due time and
            // timers it adds count from there.
            moveTo(next->due);
            // Rescheduled or ended before the callback, so activeTimers() is already right inside
            // it.
            if (next->interval.count() > 0)
                next->due += next->interval;
            else
                next->alive = false;
            auto callback = next->callback; // the callback may cancel its own timer
            callback();
            dropDead();
        }
        moveTo(target);
    }

    std::chrono::milliseconds now() const { return _now; }
    // Timers not yet fired or cancelled.
    int activeTimers() const {
        int count = 0;
        // Cancelling only clears the flag, and the entry stays listed until dropDead() runs, so
        // the list's size would count too many.
        for (const std::shared_ptr<Timer> &timer : _timers)
            count += timer->alive ? 1 : 0;
        return count;
    }
    int activePeriodicTimers() const {
        int count = 0;
        for (const std::shared_ptr<Timer> &timer : _timers)
            count += timer->alive && timer->interval.count() > 0 ? 1 : 0;
        return count;
    }

private:
    struct Timer {
        std::chrono::milliseconds due;
        std::chrono::milliseconds interval;
        std::function<void()> callback;
        bool alive = true;
    };
    class Handle final : public TimerHandle {
    public:
        explicit Handle(std::weak_ptr<Timer> timer) : _timer(std::move(timer)) {}
        ~Handle() override {
            if (auto timer = _timer.lock())
                timer->alive = false;
        }

    private:
        // Weak, as the list owns the timer: a handle kept after its timer fired and was dropped
        // finds nothing to cancel.
        std::weak_ptr<Timer> _timer;
    };

    std::unique_ptr<TimerHandle> add(std::chrono::milliseconds delay, std::chrono::milliseconds interval,
                                     std::function<void()> callback) {
        auto timer = std::make_shared<Timer>(Timer{_now + delay, interval, std::move(callback)});
        _timers.append(timer);
        return std::make_unique<Handle>(timer);
    }
    void moveTo(std::chrono::milliseconds time) {
        // The clock moves by the difference, so this must come before _now is overwritten. The
        // clock keeps its own start date.
        if (_clock)
            _clock->advanceMs((time - _now).count());
        _now = time;
    }
    void dropDead() {
        _timers.removeIf([](const std::shared_ptr<Timer> &timer) { return !timer->alive; });
    }

    // Not owned and may be null; it has to outlive the calls to advance().
    FakeClock *_clock;
    std::chrono::milliseconds _now{0};
    QList<std::shared_ptr<Timer>> _timers;
};
