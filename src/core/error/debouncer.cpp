/*
 * Holds one pending action beside a single-shot timer: run() replaces the action and restarts the
 * wait, the timeout moves the action out and calls it, and dispose() drops both without calling
 * anything.
 */
#include "core/error/debouncer.h"

Debouncer::Debouncer(std::chrono::milliseconds delay, QObject *parent) : QObject(parent), _delay(delay) {
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, [this] {
        // Taken out first: the action may run the debouncer again.
        std::function<void()> action = std::exchange(_action, {});
        if (action)
            action();
    });
}

void Debouncer::run(std::function<void()> action) {
    _timer.stop();
    _action = std::move(action);
    _timer.start(_delay);
}

void Debouncer::dispose() {
    _timer.stop();
    _action = {};
}
