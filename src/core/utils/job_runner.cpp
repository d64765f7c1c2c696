#include "core/utils/job_runner.h"

#include "core/utils/detached.h"

#include <QPointer>

JobRunner::JobRunner(QObject *parent) : QObject(parent), _turns(std::make_unique<TurnGate>()) {}

// The gate goes first, while the runner is whole: the jobs it wakes end without their turn.
JobRunner::~JobRunner() { _turns.reset(); }

void JobRunner::run(const QString &component, Job job) {
    ++_pending;
    QPointer<JobRunner> self(this);
    auto wrapped = [](Job job, QPointer<JobRunner> self) -> QCoro::Task<> {
        struct Done {
            QPointer<JobRunner> self;
            ~Done() {
                if (self && --self->_pending == 0)
                    emit self->idle();
            }
        } done{self};
        co_await job();
    };
    runDetached(wrapped(std::move(job), self), component);
}

void JobRunner::runInTurn(const QString &turn, const QString &component, Job job) {
    runInTurns(QStringList{turn}, component, std::move(job));
}

void JobRunner::runInTurns(const QStringList &turns, const QString &component, Job job) {
    // A job starts at once and asks for its turns before it first waits, so the jobs of a turn
    // keep the order they were given in.
    auto inTurn = [](TurnGate &gate, QStringList turns, Job job) -> QCoro::Task<> {
        QCoro::Task<std::shared_ptr<TurnGate::Pass>> entering = gate.enter(std::move(turns));
        const std::shared_ptr<TurnGate::Pass> pass = co_await std::move(entering);
        if (!pass)
            co_return; // the runner went with the run
        co_await job();
    };
    run(component, [inTurn, &gate = *_turns, turns, job = std::move(job)]() { return inTurn(gate, turns, job); });
}
