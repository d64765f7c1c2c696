/*
 * Keeps the time budgets, queue notes and followed jobs that the handles of one output share, and
 * tells when a document's hand-over is past. Handles made by forJob point to the same shared state
 * but get a hand-over node of their own, listed as a child of the parent's node. Ending a node
 * wakes the output's waiters, and each then rechecks its own node. The shared state has no lock,
 * so the handles of one output belong on one thread.
 */
#include "core/services/printing/spooler_wait.h"

#include "core/utils/clock.h"

#include <QTimer>

#include <algorithm>
#include <utility>

std::shared_ptr<SpoolerWait> SpoolerWait::create(Limits limits) {
    auto shared = std::make_shared<Shared>();
    shared->submit.total = limits.submit;
    shared->follow.total = limits.follow;
    shared->withdraw.total = limits.withdraw;
    return std::make_shared<SpoolerWait>(std::move(shared), std::make_shared<HandOver>());
}

std::shared_ptr<SpoolerWait> SpoolerWait::forJob() const {
    auto job = std::make_shared<HandOver>();
    _handOver->jobs.append(job);
    return std::make_shared<SpoolerWait>(_shared, std::move(job));
}

// The empty check is needed because all_of is true for an empty list, which would count a document
// without jobs as handed over from the start.
bool SpoolerWait::HandOver::past() const {
    if (ended)
        return true;
    if (jobs.isEmpty())
        return false;
    return std::all_of(jobs.cbegin(), jobs.cend(), [](const std::shared_ptr<HandOver> &job) { return job->past(); });
}

void SpoolerWait::endHandOver() {
    if (_handOver->ended)
        return;
    _handOver->ended = true;
    // A fresh event is swapped in before the old one is set, so a waiter that wakes and finds its
    // own document not yet past waits on the new event instead of spinning on one already set.
    const std::shared_ptr<AsyncEvent> ended = std::exchange(_shared->handOverEnded, std::make_shared<AsyncEvent>());
    // The waiters start the next document: from the event loop, never inside the spooler's or
    // the road's frame that ended this one.
    QTimer::singleShot(0, [ended] { ended->set(); });
}

QCoro::Task<> SpoolerWait::untilHandedOver() const {
    // The local copies keep the shared state and the node alive while the coroutine is suspended,
    // even if this handle is destroyed meanwhile.
    const std::shared_ptr<Shared> shared = _shared;
    const std::shared_ptr<HandOver> handOver = _handOver;
    while (!handOver->past()) {
        const std::shared_ptr<AsyncEvent> ended = shared->handOverEnded;
        co_await ended->wait();
    }
}

SpoolerWait::Spent &SpoolerWait::Shared::of(Budget budget) {
    if (budget == Budget::submit)
        return submit;
    return budget == Budget::follow ? follow : withdraw;
}

SpoolerWait::Spending::Spending(SpoolerWait &wait, Budget budget, const Clock &clock)
    : _shared(wait._shared), _budget(budget), _clock(clock) {
    Spent &spent = _shared->of(_budget);
    // Only the first of several overlapping spendings starts the measurement and only the last one
    // ends it: calls running from 0 to 3 s and from 1 to 4 s use 4 s, not 6.
    if (spent.running++ == 0)
        spent.since = _clock.now();
}

SpoolerWait::Spending::~Spending() {
    Spent &spent = _shared->of(_budget);
    // The lower bound of 0 keeps a clock that was set back from refunding budget.
    if (--spent.running == 0)
        spent.spent += std::chrono::milliseconds(std::max<qint64>(0, spent.since.msecsTo(_clock.now())));
}

std::chrono::milliseconds SpoolerWait::remaining(Budget budget, const Clock &clock) const {
    const Spent &spent = _shared->of(budget);
    std::chrono::milliseconds used = spent.spent;
    // A stretch still running counts as well: of 5000 ms, with 2000 spent and 1000 running, 2000
    // remain.
    if (spent.running > 0)
        used += std::chrono::milliseconds(std::max<qint64>(0, spent.since.msecsTo(clock.now())));
    return std::max(std::chrono::milliseconds(0), spent.total - used);
}

void SpoolerWait::markStalled(const QString &queue, const QString &reason) {
    // The first reason stays, unlike in noteNotReady, where the latest one wins.
    if (!_shared->stalled.contains(queue))
        _shared->stalled.insert(queue, reason);
}

std::optional<QString> SpoolerWait::stalled(const QString &queue) const {
    const auto found = _shared->stalled.constFind(queue);
    if (found == _shared->stalled.cend())
        return std::nullopt;
    return *found;
}

void SpoolerWait::noteNotReady(const QString &queue, const QString &reason) { _shared->notReady.insert(queue, reason); }

QString SpoolerWait::lastNotReady(const QString &queue) const { return _shared->notReady.value(queue); }

std::shared_ptr<SpoolerWait::Withdrawal> SpoolerWait::follow(const QString &queue, const QString &jobId) {
    auto job = std::make_shared<Withdrawal>();
    job->queue = queue;
    job->jobId = jobId;
    // The number after the last hyphen gives the order for the withdrawal: "Bon-42" gives 42. A
    // tail that is no number gives 0.
    job->number = jobId.section(QLatin1Char('-'), -1).toInt();
    _shared->followed.append(job);
    return job;
}

void SpoolerWait::unfollow(const std::shared_ptr<Withdrawal> &job) { _shared->followed.removeAll(job); }

QList<std::shared_ptr<SpoolerWait::Withdrawal>> SpoolerWait::takeWhenAllReady(const QString &queue) {
    QList<std::shared_ptr<Withdrawal>> onQueue;
    for (const std::shared_ptr<Withdrawal> &job : std::as_const(_shared->followed)) {
        if (job->queue != queue)
            continue;
        // One job without its last reading leaves the whole group followed, so the job that
        // becomes ready last collects them all.
        if (!job->ready)
            return {};
        onQueue.append(job);
    }
    for (const std::shared_ptr<Withdrawal> &job : std::as_const(onQueue))
        _shared->followed.removeAll(job);
    std::sort(onQueue.begin(), onQueue.end(),
              [](const std::shared_ptr<Withdrawal> &a, const std::shared_ptr<Withdrawal> &b) { return a->number > b->number; });
    return onQueue;
}
