#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <QDateTime>
#include <functional>

class AppServices;
class CheckedFirstGates;
class Clock;
class DialogService;

// What a send-once form's question names: what may have been booked, and where staff see it.
struct CheckedFirstForm {
    QString id;           // the form's part of the gate's key ("expense")
    QString what;         // "die Ausgabe"
    QString whereToCheck; // "in der „Administration“"
};

// The gate of a send-once form whose outcome nothing can read back (an expense, a percentage
// voucher, a special booking) at one place: while a send of it runs or ran without a proven
// outcome, it may have been booked, and the next send waits until staff confirm that they
// checked. The state lives in the run's `CheckedFirstGates`, not in the screen: leaving the
// screen, or another member of staff opening it, does not forget it. A copy is a handle to the
// same gate; a screen's job keeps one in a local and marks the outcome after the screen is gone.
class CheckedFirstGuard {
public:
    CheckedFirstGuard(AppServices &app, CheckedFirstForm form, const QString &branchId,
                      const QString &seatId = QString());

    const CheckedFirstForm &form() const { return _form; }
    // The next send asks first.
    bool mustAsk() const;
    // Staff checked and said to send again.
    void checked() const;
    // A send begins; its outcome stays open until `settle` with the number returned.
    quint64 begin() const;
    // Its request ended, the outcome unproven or not: from now on it can be checked.
    void ended(quint64 send) const;
    // Its reply proved the outcome: booked, or refused. False when another look settled it first.
    bool settle(quint64 send) const;
    // Its request ended unproven and may still land until `until`: till then "Geprüft" only looks
    // again (`lookAgain`; empty: nothing to look at) and otherwise says `waitText`.
    void holdUntil(quint64 send, const QDateTime &until, std::function<QCoro::Task<bool>()> lookAgain,
                   const QString &waitText) const;

    // Asks staff whether they checked; true only for "Geprüft, erneut senden". While the last
    // send is still on its way there is nothing to check yet: staff are told to wait, and the
    // answer is false. While it is held (`holdUntil`), "Geprüft" looks again instead of sending,
    // and says until when to wait unless that look settled it; the answer is false. The form may
    // be gone when the answer comes: the caller looks, and opens the gate (`checked`) only to
    // send.
    QCoro::Task<bool> askChecked(DialogService &dialogs) const;

    static QString questionText(const CheckedFirstForm &form);
    static QString stillSendingText(const CheckedFirstForm &form);

private:
    QPointer<CheckedFirstGates> _gates; // gone with the services at the end of the run
    Clock *_clock = nullptr;
    QString _key;
    CheckedFirstForm _form;
};
