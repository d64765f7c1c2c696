#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

// Delays an action until input has paused (search fields): each run() restarts the wait, so only
// the action of the last run within one delay is performed. The owner calls dispose() when its
// screen goes away; destroying the debouncer does the same.
class Debouncer : public QObject {
    Q_OBJECT
public:
    explicit Debouncer(std::chrono::milliseconds delay, QObject *parent = nullptr);

    void run(std::function<void()> action);
    void dispose();

    std::chrono::milliseconds delay() const { return _delay; }
    bool isPending() const { return _timer.isActive(); }

private:
    std::chrono::milliseconds _delay;
    QTimer _timer;
    std::function<void()> _action;
};
