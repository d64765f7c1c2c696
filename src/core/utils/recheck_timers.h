#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

class Clock;
class TimerHandle;
class TimerSource;

// The one re-read timer of the run for requests whose outcome their reply did not prove (a lost
// connection, a cut body, a gateway error, a time-out): a seat's cart save, a checkout, a move, a
// correction, a closure, a voucher sale. Such a request is settled by reading again once it can
// no longer land, and until then the same request is not sent again.
// Each wait has a key of its own ("checkout|mitte|t4"); a newer schedule of a key replaces the
// older one. The timers belong to this object, so they end with the run.
class RecheckTimers : public QObject {
    Q_OBJECT
public:
    // Added to twice the request's limit: the backend is given as long again as the till waited
    // for its reply, and a little more.
    static constexpr std::chrono::seconds margin{5};

    // `timers` is asked at every schedule: tests put their own timer source in place after the
    // services are made.
    RecheckTimers(Clock &clock, std::function<TimerSource &()> timers, QObject *parent = nullptr);
    ~RecheckTimers() override;

    // When a request sent at `sentAt`, whose caller gave up after `requestLimit`, can no longer
    // land.
    static QDateTime recheckAt(const QDateTime &sentAt, std::chrono::milliseconds requestLimit);
    // A re-read time as staff read it on the till's clock: "14:02:05".
    static QString clockText(const QDateTime &at);
    // The same of a time of day already on the till's clock.
    static QString clockText(const QTime &at);
    // To the minute, for a time staff are not to wait for but to look back to: "14:02".
    static QString minuteText(const QDateTime &at);

    // Runs `recheck` at `at` (at once on the next turn when `at` has passed); the key's earlier
    // one is replaced.
    void schedule(const QString &key, const QDateTime &at, std::function<void()> recheck);
    void cancel(const QString &key);
    // When the key's re-read is due; invalid when none is scheduled.
    QDateTime dueAt(const QString &key) const;

private:
    struct Scheduled {
        std::shared_ptr<TimerHandle> timer;
        QDateTime at;
    };

    Clock &_clock;
    std::function<TimerSource &()> _timerSource;
    QHash<QString, Scheduled> _timers;
};
