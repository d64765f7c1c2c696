/*
 * Wraps each task in a coroutine that reports its end to a shared count, and lets callers wait
 * until that count is zero. Starting a task raises the count, its end lowers it, and the last end
 * swaps in a fresh event and sets the old one from the event loop. A waiter resumes on that event
 * and then takes over the first stored failure.
 */
#include "core/utils/task_tracker.h"

#include "core/utils/async_event.h"
#include "core/utils/detached.h"

#include <QTimer>
#include <atomic>
#include <exception>
#include <utility>

namespace {
std::atomic<int> runningTasksInProcess{0};
} // namespace

struct TaskTracker::Count {
    int running = 0;
    std::exception_ptr firstError;
    std::shared_ptr<AsyncEvent> idle = std::make_shared<AsyncEvent>();

    void end(std::exception_ptr error) {
        if (error && !firstError)
            firstError = error;
        --runningTasksInProcess;
        if (--running > 0)
            return;
        // Waiters resume from the event loop, not inside the ending task: by then its failure
        // is logged, and a waiter may drop the owner without pulling the task's frame away.
        std::shared_ptr<AsyncEvent> reached = std::exchange(idle, std::make_shared<AsyncEvent>());
        QTimer::singleShot(0, [reached] { reached->set(); });
    }
};

QCoro::Task<> TaskTracker::counted(QCoro::Task<> task, std::shared_ptr<Count> count) {
    std::exception_ptr error;
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    // Lowered before the rethrow, so a failing task counts as ended too; the rethrow passes the
    // failure on to runDetached.
    count->end(error);
    if (error)
        std::rethrow_exception(error);
}

TaskTracker::TaskTracker() : _count(std::make_shared<Count>()) {}

TaskTracker::~TaskTracker() = default;

void TaskTracker::run(QCoro::Task<> task, const QString &component) {
    // Raised first, because a task that never suspends ends inside runDetached.
    ++_count->running;
    ++runningTasksInProcess;
    runDetached(counted(std::move(task), _count), component);
}

bool TaskTracker::isSettled() const { return _count->running == 0; }

int TaskTracker::runningInProcess() { return runningTasksInProcess.load(); }

QCoro::Task<> TaskTracker::settled() {
    std::shared_ptr<Count> count = _count;
    // Checked again after each wake, as new tasks may have started before this frame resumed.
    while (count->running > 0) {
        std::shared_ptr<AsyncEvent> idle = count->idle;
        co_await idle->wait();
    }
    if (std::exception_ptr error = std::exchange(count->firstError, nullptr))
        std::rethrow_exception(error);
}
