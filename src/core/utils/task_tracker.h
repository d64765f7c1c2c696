#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

// Counts the detached tasks one owner started until each has ended, so whoever drove the owner
// (a test pressing a button) can wait until everything the press set going is over. The tasks
// run as `runDetached` runs them: an exception is logged, never thrown into the event loop. The
// count outlives the tracker: a task still running when its owner goes ends without touching it.
class TaskTracker {
public:
    TaskTracker();
    ~TaskTracker();
    TaskTracker(const TaskTracker &) = delete;
    TaskTracker &operator=(const TaskTracker &) = delete;

    void run(QCoro::Task<> task, const QString &component);

    bool isSettled() const;
    // Returns, on a later event-loop turn, once no counted task runs. Rethrows the first
    // exception a task let escape since the last call: whoever awaited that task itself would
    // have seen it too.
    QCoro::Task<> settled();

    // The counted tasks of every tracker in this process that have not ended yet, their owners
    // gone or not: what the end of a test waits for, so that no frame is left suspended in a
    // pause when the leak check runs.
    static int runningInProcess();

private:
    struct Count;
    static QCoro::Task<> counted(QCoro::Task<> task, std::shared_ptr<Count> count);
    std::shared_ptr<Count> _count;
};
