#include "core/utils/job_runner.h"

#include "core/utils/async_event.h"
#include "core/utils/detached.h"

#include <QPointer>
#include <exception>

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
    std::shared_ptr<AsyncEvent> before = _turnEnds.value(turn);
    auto end = std::make_shared<AsyncEvent>();
    _turnEnds.insert(turn, end);
    auto inTurn = [](Job job, std::shared_ptr<AsyncEvent> before, std::shared_ptr<AsyncEvent> end,
                     QPointer<JobRunner> self, QString turn) -> QCoro::Task<> {
        if (before)
            co_await before->wait();
        std::exception_ptr error;
        try {
            co_await job();
        } catch (...) {
            error = std::current_exception();
        }
        if (self && self->_turnEnds.value(turn) == end)
            self->_turnEnds.remove(turn); // nobody waits behind this one
        end->set();                       // the next job of the turn starts here
        if (error)
            std::rethrow_exception(error);
    };
    run(component, [inTurn, job = std::move(job), before = std::move(before), end = std::move(end),
                    self = QPointer<JobRunner>(this), turn]() {
        return inTurn(job, before, end, self, turn);
    });
}
