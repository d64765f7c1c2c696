#pragma once

#include "core/utils/async_event.h"

#include <QCoroTask>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace detail {
template <typename T> struct RaceState {
    std::optional<T> value;
    std::exception_ptr error;
    bool finished = false;
    AsyncEvent wake; // set by whichever comes first: the task or the timer
};

template <typename T>
QCoro::Task<> runRaced(QCoro::Task<T> task, std::shared_ptr<RaceState<T>> state) {
    try {
        state->value = co_await std::move(task);
    } catch (...) {
        state->error = std::current_exception();
    }
    state->finished = true;
    state->wake.set();
}

inline QCoro::Task<> runRacedVoid(QCoro::Task<> task, std::shared_ptr<RaceState<bool>> state) {
    try {
        co_await std::move(task);
        state->value = true;
    } catch (...) {
        state->error = std::current_exception();
    }
    state->finished = true;
    state->wake.set();
}

template <typename T>
QCoro::Task<bool> awaitRace(std::shared_ptr<RaceState<T>> state, std::chrono::milliseconds limit) {
    if (!state->finished) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [state] { state->wake.set(); });
        timer.start(limit);
        co_await state->wake.wait();
    }
    if (!state->finished)
        co_return false;
    if (state->error)
        std::rethrow_exception(state->error);
    co_return true;
}
} // namespace detail

// Waits for `task` at most `limit`: its value, or nullopt when the limit passed first (the task
// then runs on and its result is dropped). A failure of the task within the limit is rethrown.
template <typename T>
QCoro::Task<std::optional<T>> withTimeout(QCoro::Task<T> task, std::chrono::milliseconds limit) {
    auto state = std::make_shared<detail::RaceState<T>>();
    { auto run = detail::runRaced<T>(std::move(task), state); Q_UNUSED(run); }
    if (!co_await detail::awaitRace<T>(state, limit))
        co_return std::nullopt;
    co_return std::move(state->value);
}

// For tasks without a value: true when it finished within the limit.
inline QCoro::Task<bool> withTimeout(QCoro::Task<> task, std::chrono::milliseconds limit) {
    auto state = std::make_shared<detail::RaceState<bool>>();
    { auto run = detail::runRacedVoid(std::move(task), state); Q_UNUSED(run); }
    co_return co_await detail::awaitRace<bool>(state, limit);
}
