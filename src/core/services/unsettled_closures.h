#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>

class Clock;
class JobRunner;
class RecheckTimers;

// The closures of this run (day closings, shift closures) whose create request is on its way or
// whose outcome its reply did not prove, per kind and branch. A closure created twice closes
// nothing the second time and leaves the one that holds the invoices unprinted, so until such a
// request is settled no other closure of its kind is sent for the branch: its screen only says
// until when to wait. An unknown outcome is settled by a re-read of the stored closures once the
// request can no longer land (RecheckTimers). Owned by AppServices, so a screen left and opened
// again finds the wait as it was.
class UnsettledClosures : public QObject {
    Q_OBJECT
public:
    enum class Kind { dayClosing, shiftClosure };
    // What a re-read made of it: settled (the closure found, or shown not made), or not known yet
    // (the list could not be read) and to be read again.
    enum class Reread { settled, readAgain };
    using Recheck = std::function<QCoro::Task<Reread>()>;

    // A list that could not be read is read again after this long, the wait kept meanwhile.
    static constexpr std::chrono::seconds readAgainDelay{15};

    UnsettledClosures(RecheckTimers &rechecks, Clock &clock, JobRunner &jobs, QObject *parent = nullptr);

    // A re-read time as staff read it: "14:02:05", local time.
    static QString timeText(const QDateTime &at);
    // What a create button says while the last closure (`closure`: "Tagesabschluss") is on its
    // way (`until` invalid) or being checked.
    static QString heldText(const QString &closure, const QDateTime &until, const QDateTime &now);

    // The wait's key, also its re-read's: the kind and the branch's last segment.
    static QString keyOf(Kind kind, const QString &branch);

    bool isHeld(Kind kind, const QString &branch) const;
    // Its request still runs: no re-read time yet.
    bool isSending(Kind kind, const QString &branch) const;
    // When its re-read runs (it may be running now); invalid while sending and when not held.
    QDateTime heldUntil(Kind kind, const QString &branch) const;

    // A create request goes out: held until its reply tells.
    void holdWhileSending(Kind kind, const QString &branch);
    // Its reply proved what happened, or its re-read did.
    void release(Kind kind, const QString &branch);
    // Its outcome is unknown: held until `at`, when `recheck` runs as a job of its own (it outlives
    // every screen). A recheck that cannot tell yet runs again after readAgainDelay.
    void settleAt(Kind kind, const QString &branch, const QDateTime &at, Recheck recheck);

signals:
    // A wait began, moved or ended; `key` as keyOf makes it.
    void changed(const QString &key);

private:
    void settleAtKey(const QString &key, const QDateTime &at, Recheck recheck);
    void releaseKey(const QString &key);
    static QCoro::Task<> runRecheck(QPointer<UnsettledClosures> self, QString key, Recheck recheck);

    RecheckTimers &_rechecks;
    Clock &_clock;
    JobRunner &_jobs;
    // Invalid while its request is on its way.
    QHash<QString, QDateTime> _held;
};
