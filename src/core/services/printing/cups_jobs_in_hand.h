#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <memory>

// The CUPS jobs of this till, for every output of the run (the system's spooler is one per
// process): the jobs `lp` has named that may still be listed (not yet seen to leave the queue,
// nor withdrawn or found ended), and the `lp` calls still running on each queue, whose jobs CUPS
// may list before `lp` has named them. A job a killed `lp` left behind is one of the till user's
// listed jobs that is none of these; while another `lp` runs on the queue, no listed job can be
// told to be that one.
class CupsJobsInHand {
public:
    void note(const QString &jobId) { _named.insert(jobId); }
    void forget(const QString &jobId) { _named.remove(jobId); }
    const QSet<QString> &named() const { return _named; }

    // While one lives, an `lp` runs on `queue`.
    class HandingOver {
    public:
        HandingOver(std::shared_ptr<CupsJobsInHand> jobs, QString queue) : _jobs(std::move(jobs)), _queue(std::move(queue)) {
            ++_jobs->_handingOver[_queue];
        }
        ~HandingOver() {
            if (--_jobs->_handingOver[_queue] == 0)
                _jobs->_handingOver.remove(_queue);
        }
        HandingOver(const HandingOver &) = delete;
        HandingOver &operator=(const HandingOver &) = delete;

    private:
        std::shared_ptr<CupsJobsInHand> _jobs;
        QString _queue;
    };
    bool handingOver(const QString &queue) const { return _handingOver.value(queue) > 0; }

private:
    QSet<QString> _named;
    QHash<QString, int> _handingOver;
};
