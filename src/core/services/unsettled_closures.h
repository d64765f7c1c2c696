#pragma once

#include "core/services/unsettled_requests.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>

class Clock;

// The closures (day closings, shift closures) whose create request is on its way or whose outcome
// its reply did not prove, per kind and branch: a view of the record of unsettled requests, so a
// restarted till, a screen left and opened again, or another member of staff finds the wait as it
// was. A closure created twice closes nothing the second time and leaves the one that holds the
// invoices unprinted, so until such a request is settled no other closure of its kind is sent for
// the branch: its screen only says until when to wait. An unknown outcome is settled by a re-read
// of the stored closures once the request can no longer land (through the record's `rereadAt`);
// one that could not be read (its re-reads kept failing, or the till changed server) asks
// "Zuerst prüfen" before the next closure of its kind at the branch.
class UnsettledClosures : public QObject {
    Q_OBJECT
public:
    enum class Kind { dayClosing, shiftClosure };
    // What a re-read made of it: settled (the closure found, or shown not made), or not known yet
    // (the list could not be read) and to be read again.
    using Reread = UnsettledRequests::Reread;
    using Recheck = UnsettledRequests::Recheck;

    UnsettledClosures(UnsettledRequests &record, Clock &clock, QObject *parent = nullptr);

    static UnsettledKind kindOf(Kind kind);
    // What a create button says while the last closure (`closure`: "Tagesabschluss") is on its
    // way (`until` invalid) or being checked.
    static QString heldText(const QString &closure, const QDateTime &until, const QDateTime &now);

    // The record entry's key, also the topic of its messages: the kind and the branch's last
    // segment ("closure-day|mitte").
    static QString keyOf(Kind kind, const QString &branch);

    bool isHeld(Kind kind, const QString &branch) const;
    // When its re-read runs (it may be running now); invalid while sending and when not held.
    QDateTime heldUntil(Kind kind, const QString &branch) const;
    // Its outcome could not be read: the next closure of its kind asks first.
    bool asksFirst(Kind kind, const QString &branch) const;

    // A create request is about to go out: held until its reply tells. `entry` carries what the
    // road names and needs to read it again (label, staff, sentAt, recheckAt, details); key, kind,
    // branch, state and wait text are filled in here. False when the record could not be written
    // or a closure of the kind is already held or asks first at the branch: nothing is sent.
    bool holdWhileSending(Kind kind, const QString &branch, UnsettledRequest entry);
    // Its reply proved what happened, or its re-read did (written before anything acts on it).
    // False when the record could not be written.
    bool release(Kind kind, const QString &branch);
    // Its outcome is unknown: held until `at`, when `recheck` runs as a job of the record (it
    // outlives every screen). A recheck that cannot tell yet runs again after the record's delay.
    void settleAt(Kind kind, const QString &branch, const QDateTime &at, Recheck recheck);

signals:
    // A wait began, moved or ended; `key` as keyOf makes it.
    void changed(const QString &key);

private:
    std::optional<UnsettledRequest> entryOf(Kind kind, const QString &branch) const;

    UnsettledRequests &_record;
    Clock &_clock;
    // The keys whose request this run sent and still waits for; an entry left "sending" by an
    // earlier run is only waiting for its re-read.
    QSet<QString> _sendingHere;
};
