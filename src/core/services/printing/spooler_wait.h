#pragma once

#include "core/utils/async_event.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

class Clock;

// What became of one job on a system spooler, as far as the till could see.
struct SpoolerVerdict {
    enum class Paper {
        printed,      // the spooler has printed it
        notPrinted,   // it never reached the printer, or never went to the spooler: nothing prints later
        maybePrinted, // the printer may hold it: an unknown outcome, never told as unprinted
    };
    Paper paper = Paper::notPrinted;
    // Staff's words: why it did not print ("Bon ist nicht bereit: angehalten", "CUPS läuft nicht")
    // or why the till cannot tell; empty when it printed or nobody knows why.
    QString reason{};

    static SpoolerVerdict printed() { return {Paper::printed, {}}; }
    static SpoolerVerdict notPrinted(QString why) { return {Paper::notPrinted, std::move(why)}; }
    static SpoolerVerdict maybePrinted(QString why) { return {Paper::maybePrinted, std::move(why)}; }
};

// The budgets of one output's bound (see SpoolerWait): ≤ 18 s in all.
struct SpoolerLimits {
    std::chrono::milliseconds submit{8000};   // every `lp` of the output together
    std::chrono::milliseconds follow{5000};   // following its jobs, every reading inside it
    std::chrono::milliseconds withdraw{5000}; // every `cancel` of the output together
};

// The bound of one output on a system spooler. The jobs that one action of staff starts (the pay
// step's slips; the drawer kick, the slips and the receipt after a payment) share it, so a
// printer that is not ready holds staff up once and never longer than the bound. It has three
// budgets, each spent only while the output runs a call of its kind (counted once however many
// run at the same time): handing jobs over (`lp`), following them (every reading of queue and
// printer inside it) and withdrawing them (`cancel`). The spooler measures them on its own clock.
//
// A handle for one job (`forJob()`) shares the output's bound and notes what became of its job
// and on which printer; the output also remembers, per queue, why its jobs could not print and
// whether the queue may still be used at all.
//
// Each handle also stands for a document's hand-over (PrintInOrder): the moment after which the
// output's next document may go to the printer. A spooler that follows its jobs ends it once it
// has handed the job over (`lp` answered), so the next document does not wait for the follow;
// the road ends it when the document's printing ends, whatever way (printed elsewhere, refused,
// no job at all). A handle whose jobs were made from it (`forJob`) is past its hand-over once each
// of them is: a document makes its jobs together, before the first is handed over.
class SpoolerWait {
    struct Shared;
    struct HandOver;

public:
    using Limits = SpoolerLimits;
    enum class Budget { submit, follow, withdraw };

    static std::shared_ptr<SpoolerWait> create(Limits limits = Limits());
    SpoolerWait(std::shared_ptr<Shared> shared, std::shared_ptr<HandOver> handOver)
        : _shared(std::move(shared)), _handOver(std::move(handOver)) {}

    // A handle for one job of the same output: the same bound, a note of its own.
    std::shared_ptr<SpoolerWait> forJob() const;

    // This handle's document is past its hand-over: the output's next document may go. Wakes
    // the waiters from the event loop, never inside the caller. Once is enough; later calls change
    // nothing.
    void endHandOver();
    // Resumes once the handle's document is past its hand-over. Bounded by the document itself: its road ends the hand-over when
    // its printing ends.
    QCoro::Task<> untilHandedOver() const;

    // While one lives, the output spends `budget`.
    class Spending {
    public:
        Spending(SpoolerWait &wait, Budget budget, const Clock &clock);
        ~Spending();
        Spending(const Spending &) = delete;
        Spending &operator=(const Spending &) = delete;

    private:
        std::shared_ptr<Shared> _shared;
        Budget _budget;
        const Clock &_clock;
    };
    std::chrono::milliseconds remaining(Budget budget, const Clock &clock) const;

    // A queue the output no longer uses: one of its calls ran past its limit, so the next would
    // most likely hang too. `reason` is told for each of the output's jobs left untried there.
    void markStalled(const QString &queue, const QString &reason);
    std::optional<QString> stalled(const QString &queue) const;
    // Why the output's last job on `queue` could not print ("… ist nicht bereit: angehalten").
    void noteNotReady(const QString &queue, const QString &reason);
    QString lastNotReady(const QString &queue) const;

    // The output's jobs on one queue that are followed at the same time (the kitchen's and the
    // bar's slip side by side) are withdrawn together once each has had its last reading, the
    // later ones first: CUPS starts a queue's jobs in turn, so a job that was still waiting
    // cannot start (and reach the printer) in the moment between the withdrawal of the one in
    // front of it and its own.
    struct Withdrawal {
        QString queue;
        QString jobId;
        int number = 0;
        bool ready = false;          // its last reading is done: `afterReading` holds what it said
        SpoolerVerdict afterReading;
        SpoolerVerdict result;       // what the withdrawal decided
        bool withdrawn = false;
        AsyncEvent done;
    };
    std::shared_ptr<Withdrawal> follow(const QString &queue, const QString &jobId);
    // The job has left the queue on its own.
    void unfollow(const std::shared_ptr<Withdrawal> &job);
    // Once every followed job on `queue` is ready: those jobs, the latest first, no longer
    // followed; otherwise none.
    QList<std::shared_ptr<Withdrawal>> takeWhenAllReady(const QString &queue);

    // What became of this handle's job and the printer that had it, as staff know it.
    const SpoolerVerdict &verdict() const { return _verdict; }
    void setVerdict(SpoolerVerdict verdict) { _verdict = std::move(verdict); }
    const QString &printer() const { return _printer; }
    void setPrinter(const QString &printer) { _printer = printer; }

private:
    struct Spent {
        std::chrono::milliseconds total{0};
        std::chrono::milliseconds spent{0};
        int running = 0;
        QDateTime since;
    };
    struct Shared {
        Spent submit;
        Spent follow;
        Spent withdraw;
        QHash<QString, QString> stalled;
        QHash<QString, QString> notReady;
        QList<std::shared_ptr<Withdrawal>> followed;
        // Set (and replaced) whenever a hand-over of the output ends.
        std::shared_ptr<AsyncEvent> handOverEnded = std::make_shared<AsyncEvent>();
        Spent &of(Budget budget);
    };
    struct HandOver {
        bool ended = false;
        QList<std::shared_ptr<HandOver>> jobs; // made from this handle, in their order
        bool past() const;
    };

    std::shared_ptr<Shared> _shared;
    std::shared_ptr<HandOver> _handOver;
    SpoolerVerdict _verdict;
    QString _printer;
};
