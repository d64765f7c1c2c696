#include "shared/widgets/checked_first_guard.h"

#include "core/dialogs/dialog_service.h"
#include "shared/widgets/confirm_dialog_state.h"

QString CheckedFirstGuard::questionText(const QString &what) {
    return QStringLiteral("Beim letzten Senden ist unklar geblieben, ob %1 gebucht wurde. Bitte zuerst prüfen "
                          "(Backoffice bzw. „Rechnungen“) und nur erneut senden, wenn die Buchung dort fehlt.")
        .arg(what);
}

QCoro::Task<bool> CheckedFirstGuard::askChecked(DialogService &dialogs, QString what) {
    const std::optional<QVariant> answer = co_await dialogs.open(std::make_unique<ConfirmDialogState>(
        QStringLiteral("Zuerst prüfen"), questionText(what), QStringLiteral("Abbrechen"),
        QStringLiteral("Geprüft, erneut senden"), false));
    co_return answer.has_value();
}
