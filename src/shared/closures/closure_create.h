#pragma once

#include "core/services/unsettled_closures.h"
#include "core/services/unsettled_request.h"

#include <QDateTime>
#include <QString>
#include <exception>
#include <functional>

class AppServices;
struct CheckedFirstForm;

// The create of a closure (day closing or shift closure) around its one request, as the create
// screens send it: held in the record of unsettled requests from before it leaves, and after a
// reply that proved nothing until a re-read of the stored closures has settled it. Meanwhile the
// create button only says until when to wait.
class ClosureCreate {
public:
    // The words and the re-read that differ between the kinds.
    struct Kind {
        UnsettledClosures::Kind kind = UnsettledClosures::Kind::dayClosing;
        const CheckedFirstForm &askFirst;
        // "Der letzte … wird noch geprüft – bitte bis … warten"; `until` invalid while on its way.
        std::function<QString(const QDateTime &until, const QDateTime &now)> heldText;
        QString failedPrefix; // "Fehler beim Erstellen: "
        // The hint after an unknown outcome, with the re-read time as "14:02:05".
        std::function<QString(const QString &recheckTime)> mayHaveHappened;
        QString notWritten; // the record could not be written: nothing was sent
    };

    ClosureCreate(AppServices &app, Kind kind, QString branchId);

    // What the create button says while the branch's last closure of the kind is on its way or
    // being checked; empty when none is.
    QString heldText() const;
    // True, with staff told until when to wait, while it is held.
    bool tellWhenHeld() const;

    // Writes the request down before it leaves (its re-read time from `entry.sentAt`). False when
    // another one of the kind holds the branch or asks first: nothing is sent, and staff are told
    // why when `tell`. Throws when the record cannot be written.
    bool hold(UnsettledRequest entry, bool tell) const;
    // The reply proved the outcome.
    void release() const;
    // After a reply that proved nothing: staff are told in a message that outlives the screen,
    // and `recheck` runs once the request sent at `sentAt` can no longer land.
    void holdUntilSettled(const QDateTime &sentAt, const std::exception_ptr &failure,
                          UnsettledClosures::Recheck recheck) const;

private:
    AppServices &_app;
    Kind _kind;
    QString _branchId;
};
