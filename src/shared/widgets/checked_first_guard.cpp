/*
 * Keeps a form from sending the same thing twice from one place. `begin` writes an entry to the
 * record before anything goes out and returns the id of that send. The id then goes to `settle`
 * when the outcome is proven, or to `holdUntil` when it is not, which leaves the entry for a later
 * re-read. While an entry stands, `askChecked` decides with staff whether to send again; after its
 * yes, `checked` must remove the entry, because `begin` refuses while one is there.
 */
#include "shared/widgets/checked_first_guard.h"

#include "core/app_services.h"
#include "core/dialogs/dialog_service.h"
#include "core/utils/clock.h"
#include "core/utils/ids.h"
#include "core/utils/json_reader.h"
#include "core/utils/log.h"
#include "core/utils/recheck_timers.h"
#include "shared/widgets/checked_first_gates.h"
#include "shared/widgets/confirm_dialog_state.h"
#include "shared/widgets/info_dialog_state.h"

#include <QUuid>

namespace {
const QString checkedFirstGuardComponent = QStringLiteral("CheckedFirst");

// Shown and awaited; the guard's caller may be gone by the answer, so nothing of it is used after.
QCoro::Task<> checkedFirstGuardInform(DialogService &dialogs, QString text, QString title) {
    std::unique_ptr<DialogState> notice =
        std::make_unique<InfoDialogState>(std::move(title), std::move(text), QStringLiteral("OK"), true);
    co_await dialogs.open(std::move(notice));
}
} // namespace

// Members are set in the order in which the class declares them: `_key` reads `form.id`, so it
// must be declared before `_form`, which takes `form` over.
CheckedFirstGuard::CheckedFirstGuard(AppServices &app, CheckedFirstForm form, const QString &branchId,
                                     const QString &seatId)
    : _app(&app), _gates(&CheckedFirstGates::of(app)), _key(CheckedFirstGates::keyOf(form.id, branchId, seatId)),
      _branch(Ids::branchKey(branchId)), _seat(seatId.isEmpty() ? QString() : Ids::branchKey(seatId)),
      _form(std::move(form)) {}

bool CheckedFirstGuard::mustAsk() const { return _gates && _gates->isOpen(_key); }

// Removes the entry after staff have checked. Only one in the `askFirst` state goes; one that is
// still sending or waits for its re-read stays, as its outcome may yet come.
void CheckedFirstGuard::checked() const {
    if (!_gates)
        return;
    UnsettledRequests &record = _gates->record();
    const std::optional<UnsettledRequest> entry = record.find(_key);
    if (entry && entry->state == UnsettledRequest::State::askFirst)
        record.settle(_key);
}

QString CheckedFirstGuard::sendOf(const UnsettledRequest &entry) { return entry.detailText("send"); }

// Reads the one detail that this class itself puts into an entry and on which `entryOf` relies.
void CheckedFirstGuard::checkSend(const UnsettledRequest &entry) {
    JsonReader(entry.details, QStringLiteral("send-once form")).requireString(QStringLiteral("send"));
}

// Makes the entry ask because a look did not find the booking, and returns since when it asks. The
// time is read back from the record so that it is the one `questionText` names later; the clock
// stands in when the entry is gone or has no valid time.
QDateTime CheckedFirstGuard::askFirstNotBooked(AppServices &app, const QString &key) {
    UnsettledRequests &record = app.unsettledRequests();
    record.askFirst(key, UnsettledRequest::AskReason::notBooked);
    const std::optional<UnsettledRequest> asking = record.find(key);
    return asking && asking->askingSince.isValid() ? asking->askingSince : app.clock().now();
}

// The entry at `key`, but only while it still belongs to `send`: a late reply must not touch the
// entry of a newer send. An empty `send`, which `begin` returns when nothing may go out, matches
// no entry.
std::optional<UnsettledRequest> CheckedFirstGuard::entryOf(UnsettledRequests &record, const QString &key,
                                                           const QString &send) {
    std::optional<UnsettledRequest> entry = record.find(key);
    if (!entry || send.isEmpty() || sendOf(*entry) != send)
        return std::nullopt;
    return entry;
}

// Reserves the place for one send. An empty result means that nothing may be sent, whether because
// the services are gone, another send is open or the record could not be written.
QString CheckedFirstGuard::begin(UnsettledRequest entry) const {
    if (!_gates || !_app)
        return {};
    UnsettledRequests &record = _gates->record();
    // One send per place at a time: a send still open is checked first.
    if (record.find(_key)) {
        Log::line(checkedFirstGuardComponent, QStringLiteral("⚠️ %1: another send is open, nothing is sent").arg(_key));
        return {};
    }
    // The key is the same for each send from this place, so only this id tells one send from the
    // next.
    const QString send = QUuid::createUuid().toString(QUuid::WithoutBraces);
    entry.key = _key;
    entry.kind = _form.kind;
    entry.state = UnsettledRequest::State::sending;
    entry.askReason = UnsettledRequest::AskReason::none;
    entry.branch = _branch;
    entry.seat = _seat;
    // A send time that the caller has already set is kept.
    if (!entry.sentAt.isValid())
        entry.sentAt = _app->clock().now();
    // The id is stored by name, which needs an object; details the caller gave as an object stay
    // beside it.
    if (!entry.details.is_object())
        entry.details = Json::object();
    entry.details["send"] = send.toStdString();
    // A send missing from the record could be forgotten and then repeated, so a failed write stops
    // it.
    if (!record.write(entry)) {
        Log::line(checkedFirstGuardComponent, QStringLiteral("❌ %1 could not be written: nothing is sent").arg(_key));
        return {};
    }
    // Marked as running only after the write, so a refused send leaves nothing behind in the
    // gates.
    _gates->sending(send);
    return send;
}

bool CheckedFirstGuard::settle(const QString &send) const {
    if (!_gates)
        return false;
    // The request is over even when the entry is no longer its own, so the running mark goes
    // before the entry is looked up.
    _gates->ended(send);
    UnsettledRequests &record = _gates->record();
    if (!entryOf(record, _key, send))
        return false;
    return record.settle(_key);
}

// Keeps an unproven send in the record until `until`, when `recheck` is to look for it. `waitText`
// is what `askChecked` shows staff who want to send again before that.
void CheckedFirstGuard::holdUntil(const QString &send, const QDateTime &until, const QString &waitText,
                                  UnsettledRequests::Recheck recheck) const {
    if (!_gates)
        return;
    _gates->ended(send);
    UnsettledRequests &record = _gates->record();
    std::optional<UnsettledRequest> entry = entryOf(record, _key, send);
    if (!entry || !entry->holds())
        return; // ended meanwhile (the till changed server): nothing to read
    entry->state = UnsettledRequest::State::unsettled;
    entry->recheckAt = until;
    entry->waitText = waitText;
    // A failed write is only logged: the re-read below is still asked for.
    if (!record.write(*entry))
        Log::line(checkedFirstGuardComponent, QStringLiteral("❌ %1 could not be written as unsettled").arg(_key));
    record.rereadAt(_key, std::move(recheck));
}

// Joins two parts: why the outcome is open, and what to do about it. The form's own texts take
// precedence over the built-in ones. The entry's reason replaces the first part only when the form
// gives `last` and the entry is asking: `last` "Die Ausgabe" with `notBooked` and no valid time
// gives "Die Ausgabe war bei der Prüfung noch nicht gebucht."
QString CheckedFirstGuard::questionText(const CheckedFirstForm &form, const UnsettledRequest &entry) {
    const QString then = !form.checkThen.isEmpty()
                             ? form.checkThen
                             : QStringLiteral("Bitte zuerst %1 prüfen und nur erneut senden, wenn die Buchung dort "
                                              "fehlt.")
                                   .arg(form.whereToCheck);
    QString why = !form.unclear.isEmpty()
                      ? form.unclear
                      : QStringLiteral("Beim letzten Senden ist unklar geblieben, ob %1 gebucht wurde.").arg(form.what);
    if (!form.last.isEmpty() && entry.state == UnsettledRequest::State::askFirst) {
        const bool since = entry.askingSince.isValid();
        switch (entry.askReason) {
        case UnsettledRequest::AskReason::notBooked:
            why = since ? QStringLiteral("%1 war bei der Prüfung um %2 Uhr noch nicht gebucht.")
                              .arg(form.last, RecheckTimers::clockText(entry.askingSince))
                        : QStringLiteral("%1 war bei der Prüfung noch nicht gebucht.").arg(form.last);
            break;
        case UnsettledRequest::AskReason::otherServer:
            why = QStringLiteral("%1 wurde nicht geprüft: die Kasse hat vorher den Server gewechselt.").arg(form.last);
            break;
        case UnsettledRequest::AskReason::uncheckable:
            why = since ? QStringLiteral("%1 konnte bis %2 Uhr nicht geprüft werden.")
                              .arg(form.last, RecheckTimers::minuteText(entry.askingSince))
                        : QStringLiteral("%1 konnte nicht geprüft werden.").arg(form.last);
            break;
        case UnsettledRequest::AskReason::none:
        case UnsettledRequest::AskReason::notLookedUp:
            break; // nothing was found that the first sentence could name
        }
    }
    return why + QLatin1Char(' ') + then;
}

QString CheckedFirstGuard::stillSendingText(const CheckedFirstForm &form) {
    return QStringLiteral("Das letzte Senden läuft noch: ob %1 gebucht wird, steht erst nach der Antwort fest. Bitte "
                          "kurz warten, dann %2 prüfen und nur erneut senden, wenn die Buchung dort fehlt.")
        .arg(form.what, form.whereToCheck);
}

QString CheckedFirstGuard::settledMeanwhileText(const CheckedFirstForm &form) {
    return QStringLiteral("Das letzte Senden wurde inzwischen geklärt, während die Frage offen war. Es wurde nichts "
                          "erneut gesendet – bitte %1 prüfen.")
        .arg(form.whereToCheck);
}

// `begin` returns the same empty id for both cases, so the caller has to say through `anotherOpen`
// which one it was.
QString CheckedFirstGuard::notSentText(const CheckedFirstForm &form, bool anotherOpen) {
    if (anotherOpen)
        return QStringLiteral("Ein anderes Senden ist noch offen: ob %1 gebucht wurde, ist noch unklar. Es wurde nichts "
                              "gesendet – bitte erneut tippen.")
            .arg(form.what);
    return QStringLiteral("Die Kasse konnte sich das Senden nicht merken (Speicher nicht beschreibbar). Es wurde "
                          "nichts gesendet.");
}

// True means that a new send may go ahead: at once when no entry stands, otherwise only after
// staff have answered and the entry no longer holds. The record can change while a dialog is open,
// so the entry is read anew after the answer and judged again. The entry itself is left in place.
QCoro::Task<bool> CheckedFirstGuard::askChecked(DialogService &dialogs) const {
    // Copied before the first wait: the guard is the caller's and need not outlive the question.
    const QPointer<AppServices> app = _app;
    const QPointer<CheckedFirstGates> gates = _gates;
    const QString key = _key;
    const CheckedFirstForm form = _form;
    if (!gates)
        co_return false;
    std::optional<UnsettledRequest> asked = gates->record().find(key);
    if (!asked)
        co_return true;
    for (;;) {
        // Tested in each round, as the entry read after a question may belong to a send that is
        // now running.
        if (gates->isSending(key)) {
            const QString wait = stillSendingText(form);
            const QString title = QStringLiteral("Bitte warten");
            co_await checkedFirstGuardInform(dialogs, wait, title);
            co_return false;
        }
        // Both are taken before the dialog opens: the revision shows afterwards whether the entry
        // changed, the count whether a booking was found in between.
        const quint64 revision = asked->revision;
        const quint64 foundBefore = gates->foundCount();
        std::unique_ptr<DialogState> question = std::make_unique<ConfirmDialogState>(
            QStringLiteral("Zuerst prüfen"), questionText(form, *asked), QStringLiteral("Abbrechen"),
            QStringLiteral("Geprüft, erneut senden"), false);
        const std::optional<QVariant> answer = co_await dialogs.open(std::move(question));
        // The services and the gates may have gone while the question was open, so both pointers
        // are tested before the record is used.
        if (!answer || !gates || !app)
            co_return false;
        std::optional<UnsettledRequest> now = gates->record().find(key);
        if (!now) {
            // Its outcome came while staff were looking: nothing is sent, and a booking found is named.
            const std::optional<QString> found = gates->foundSince(key, foundBefore);
            const QString said = found ? QStringLiteral("Inzwischen geprüft: ") + *found +
                                             QStringLiteral("\nEs wurde nichts erneut gesendet.")
                                       : settledMeanwhileText(form);
            const QString title = QStringLiteral("Inzwischen geklärt");
            co_await checkedFirstGuardInform(dialogs, said, title);
            co_return false;
        }
        if (now->revision != revision) {
            // Its state changed while staff were looking: the question is about the new state.
            asked = now;
            // The answer given was to the old state, so it is dropped and the question is put
            // again with the new text.
            continue;
        }
        if (!now->holds())
            co_return true;
        // The backend may still act on the last send: it is looked at, never sent again, until then.
        if (form.lookAgain) {
            // `now` lives in this coroutine's frame and so outlasts the look, even if that takes
            // it by reference.
            QCoro::Task<bool> looking = form.lookAgain(*app, *now);
            const bool found = co_await std::move(looking);
            // A booking that was found needs neither a new send nor the waiting message.
            if (found || !gates)
                co_return false;
        }
        // Nothing was found yet, or the form has no look of its own: staff get the text stored
        // with the entry and nothing is sent.
        const QString wait = now->waitText;
        const QString title = QStringLiteral("Bitte warten");
        co_await checkedFirstGuardInform(dialogs, wait, title);
        co_return false;
    }
}
