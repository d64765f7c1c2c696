#pragma once

#include <QCoroTask> // std::coroutine_handle, in a form moc can read
#include <utility>
#include <vector>

// A one-shot event for coroutines on the UI thread: `co_await event.wait()` suspends until
// set() is called (or returns at once when it already was). set() resumes the waiters directly,
// in the order they came. Keep the event alive while coroutines wait on it (hold it by
// shared_ptr in their frames).
class AsyncEvent {
public:
    bool isSet() const { return _set; }

    void set() {
        if (_set)
            return;
        _set = true;
        // Waiters may drop the event when they run: resume from a copy.
        const std::vector<std::coroutine_handle<>> waiters = std::exchange(_waiters, {});
        for (std::coroutine_handle<> waiter : waiters)
            waiter.resume();
    }

    auto wait() {
        struct Awaiter {
            AsyncEvent &event;
            bool await_ready() const noexcept { return event._set; }
            void await_suspend(std::coroutine_handle<> handle) { event._waiters.push_back(handle); }
            void await_resume() const noexcept {}
        };
        return Awaiter{*this};
    }

private:
    bool _set = false;
    std::vector<std::coroutine_handle<>> _waiters;
};
