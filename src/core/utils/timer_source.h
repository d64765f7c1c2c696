#pragma once

#include <chrono>
#include <functional>
#include <memory>

// A timer that is running; destroying the handle cancels it.
class TimerHandle {
public:
    virtual ~TimerHandle() = default;
};

// Where background pollers get their timers, so tests can move time by hand instead of waiting
// half a minute for a tick. Callbacks run on the UI thread's event loop.
class TimerSource {
public:
    virtual ~TimerSource() = default;
    virtual std::unique_ptr<TimerHandle> singleShot(std::chrono::milliseconds delay,
                                                    std::function<void()> fire) = 0;
    virtual std::unique_ptr<TimerHandle> periodic(std::chrono::milliseconds interval,
                                                  std::function<void()> tick) = 0;
    // As singleShot, but fired when asked: the plain timers are coarse, and Qt moves a coarse
    // timer of seconds onto a whole or half second of the machine's clock, so a random delay
    // would be pulled back onto the second.
    virtual std::unique_ptr<TimerHandle> preciseSingleShot(std::chrono::milliseconds delay, std::function<void()> fire) {
        return singleShot(delay, std::move(fire));
    }
};

// QTimer underneath.
class QtTimerSource final : public TimerSource {
public:
    std::unique_ptr<TimerHandle> singleShot(std::chrono::milliseconds delay, std::function<void()> fire) override;
    std::unique_ptr<TimerHandle> periodic(std::chrono::milliseconds interval, std::function<void()> tick) override;
    std::unique_ptr<TimerHandle> preciseSingleShot(std::chrono::milliseconds delay, std::function<void()> fire) override;
};
