#pragma once

#include "core/network/app_error.h"
#include "core/services/unsettled_requests.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class AppServices;
class CheckedFirstGates;
class DialogService;

// What a send-once form's question names: what may have been booked, and where staff see it.
struct CheckedFirstForm {
    QString id;           // the form's part of the gate's key ("expense")
    UnsettledKind kind = UnsettledKind::expense;
    QString what;         // "die Ausgabe"
    QString whereToCheck; // "in der „Administration“"
    // The question's first sentence when nothing more is known of the last send, and the sentences
    // after it, where the common ones do not fit (a closure is made, not booked).
    QString unclear{};
    QString checkThen{};
    // While a send may still land, "Geprüft" looks for it once more instead of sending: true when
    // the look found it booked, settled it and told staff. Empty: nothing can be looked at, staff
    // are only told until when to wait.
    std::function<QCoro::Task<bool>(AppServices &, UnsettledRequest)> lookAgain{};
    // The last send as the question's first sentence names it when it says why it asks: found not
    // booked (with the time of that read), not checked before a change of server, or not checkable
    // until a time ("Die letzte Ausgabe").
    QString last{};
};

// A form's send that `begin` did not let go: nothing was sent; the text says why.
class CheckedFirstNotSent : public AppError {
public:
    using AppError::AppError;
};

// The gate of a send-once form whose outcome its reply may leave open (an expense, a voucher
// sale, a special booking; a closure) at one place: while a send of it runs or ran without a
// proven outcome, it may have been booked, and the next send waits until staff confirm that they
// checked. Its state is the send's entry in the record of unsettled requests (the gate's key),
// written before the request leaves: leaving the screen, another member of staff opening it, or
// a restart of the till does not forget it. A copy is a handle to the same gate; a screen's job
// keeps one in a local and marks the outcome after the screen is gone.
class CheckedFirstGuard {
public:
    CheckedFirstGuard(AppServices &app, CheckedFirstForm form, const QString &branchId,
                      const QString &seatId = QString());

    const CheckedFirstForm &form() const { return _form; }
    QString key() const { return _key; }
    // The next send asks first.
    bool mustAsk() const;
    // Staff answered the question about the current state "Geprüft, erneut senden": a send that
    // asks first ends, so the next may go. One that may still land stays.
    void checked() const;

    // A send begins, before its request leaves: `entry` (what it names, what its road needs to
    // read it again, its label and wait text, its re-read time) is written under the gate's key,
    // on its way. Its send id for the calls below; empty when nothing may be sent: the record
    // could not be written, or another send at the place is open (`notSentText` says which).
    QString begin(UnsettledRequest entry) const;
    // Its reply proved the outcome: booked, or refused. False when it had left the record
    // already (another look settled it first, or it ended at a change of server).
    bool settle(const QString &send) const;
    // Its request ended unproven and may still land until `until`: till then "Geprüft" only looks
    // again (the form's `lookAgain`) and otherwise says `waitText`; then `recheck` reads it, as a
    // job of the record that outlives every screen.
    void holdUntil(const QString &send, const QDateTime &until, const QString &waitText,
                   UnsettledRequests::Recheck recheck) const;

    // Asks staff whether they checked; true only for "Geprüft, erneut senden" given to the
    // question about the send's current state. While the last send is still on its way there is
    // nothing to check yet: staff are told to wait. While it may still land, "Geprüft" looks
    // again instead of sending and says until when to wait unless that look found it. A question
    // outlived by its cause sends nothing: answered after the send settled (a booking found
    // meanwhile is named), or asked anew when the send's state changed (found not booked). The
    // form may be gone when the answer comes: the caller looks, and opens the gate (`checked`)
    // only to send.
    QCoro::Task<bool> askChecked(DialogService &dialogs) const;

    // The entry of `send` under `key`, while it is still in the record.
    static std::optional<UnsettledRequest> entryOf(UnsettledRequests &record, const QString &key,
                                                   const QString &send);
    static QString sendOf(const UnsettledRequest &entry);
    // Throws (JsonReadError) unless the entry names its send, as `begin` wrote it: the check of a
    // form's entry when the record is read.
    static void checkSend(const UnsettledRequest &entry);
    // A road's re-read found the send at `key` not booked: from now on the next send asks first,
    // naming that read ("… war bei der Prüfung um 14:02:05 Uhr noch nicht gebucht"). The time of
    // the read as the record keeps it (now, when it could not be written), for the road's message
    // ("Geprüft um 14:02:05 Uhr: …").
    static QDateTime askFirstNotBooked(AppServices &app, const QString &key);

    // The question about `entry` (the send that makes the form ask): why it asks, then what to
    // check.
    static QString questionText(const CheckedFirstForm &form, const UnsettledRequest &entry);
    static QString stillSendingText(const CheckedFirstForm &form);
    static QString settledMeanwhileText(const CheckedFirstForm &form);
    // Why `begin` sent nothing.
    static QString notSentText(const CheckedFirstForm &form, bool anotherOpen);

private:
    QPointer<AppServices> _app;         // gone at the end of the run
    QPointer<CheckedFirstGates> _gates; // gone with the services
    QString _key;
    QString _branch;
    QString _seat;
    CheckedFirstForm _form;
};
