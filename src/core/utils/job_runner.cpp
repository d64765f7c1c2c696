#include "core/utils/job_runner.h"

#include "core/utils/detached.h"

#include <QPointer>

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
