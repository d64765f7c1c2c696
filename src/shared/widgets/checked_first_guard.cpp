#include "shared/widgets/checked_first_guard.h"

#include "core/app_services.h"
#include "core/dialogs/dialog_service.h"
#include "core/utils/clock.h"
#include "shared/widgets/checked_first_gates.h"
#include "shared/widgets/confirm_dialog_state.h"
#include "shared/widgets/info_dialog_state.h"

CheckedFirstGuard::CheckedFirstGuard(AppServices &app, CheckedFirstForm form, const QString &branchId,
                                     const QString &seatId)
    : _gates(&CheckedFirstGates::of(app)), _clock(&app.clock()),
      _key(CheckedFirstGates::keyOf(form.id, branchId, seatId)), _form(std::move(form)) {}

bool CheckedFirstGuard::mustAsk() const { return _gates && _gates->isOpen(_key); }

void CheckedFirstGuard::checked() const {
    if (_gates)
        _gates->checked(_key);
}

quint64 CheckedFirstGuard::begin() const { return _gates ? _gates->begin(_key) : 0; }

void CheckedFirstGuard::ended(quint64 send) const {
    if (_gates)
        _gates->ended(send);
}

bool CheckedFirstGuard::settle(quint64 send) const { return _gates && _gates->settle(_key, send); }

void CheckedFirstGuard::holdUntil(quint64 send, const QDateTime &until, std::function<QCoro::Task<bool>()> lookAgain,
                                  const QString &waitText) const {
    if (_gates)
        _gates->hold(_key, CheckedFirstGates::Hold{send, until, std::move(lookAgain), waitText});
}

QString CheckedFirstGuard::questionText(const CheckedFirstForm &form) {
    return QStringLiteral("Beim letzten Senden ist unklar geblieben, ob %1 gebucht wurde. Bitte zuerst %2 prüfen "
                          "und nur erneut senden, wenn die Buchung dort fehlt.")
        .arg(form.what, form.whereToCheck);
}

QString CheckedFirstGuard::stillSendingText(const CheckedFirstForm &form) {
    return QStringLiteral("Das letzte Senden läuft noch: ob %1 gebucht wird, steht erst nach der Antwort fest. Bitte "
                          "kurz warten, dann %2 prüfen und nur erneut senden, wenn die Buchung dort fehlt.")
        .arg(form.what, form.whereToCheck);
}

QCoro::Task<bool> CheckedFirstGuard::askChecked(DialogService &dialogs) const {
    // Made before the first wait: the guard is the caller's and need not outlive the question.
    if (_gates && _gates->isSending(_key)) {
        std::unique_ptr<DialogState> notice = std::make_unique<InfoDialogState>(
            QStringLiteral("Bitte warten"), stillSendingText(_form), QStringLiteral("OK"), true);
        co_await dialogs.open(std::move(notice));
        co_return false;
    }
    std::unique_ptr<DialogState> question = std::make_unique<ConfirmDialogState>(
        QStringLiteral("Zuerst prüfen"), questionText(_form), QStringLiteral("Abbrechen"),
        QStringLiteral("Geprüft, erneut senden"), false);
    const QPointer<CheckedFirstGates> gates = _gates;
    const QString key = _key;
    Clock *clock = _clock;
    const std::optional<QVariant> answer = co_await dialogs.open(std::move(question));
    if (!answer || !gates)
        co_return answer.has_value();
    // The backend may still act on the last send: it is looked at, never sent again, until then.
    const std::optional<CheckedFirstGates::Hold> held = gates->holdAt(key, clock->now());
    if (!held)
        co_return true;
    if (held->lookAgain) {
        QCoro::Task<bool> looking = held->lookAgain();
        if (co_await std::move(looking) || !gates)
            co_return false;
    }
    std::unique_ptr<DialogState> wait = std::make_unique<InfoDialogState>(QStringLiteral("Bitte warten"),
                                                                          held->waitText, QStringLiteral("OK"), true);
    co_await dialogs.open(std::move(wait));
    co_return false;
}
