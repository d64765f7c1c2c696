/*
 * Turns a dialog's closed signal into an awaitable result, with the service as the dialog's parent
 * while it is open.
 */
#include "core/dialogs/dialog_service.h"

#include "core/utils/async_event.h"

namespace {
// Shared by the signal handler and the waiting coroutine, so it lasts as long as either needs it.
struct Outcome {
    AsyncEvent done;
    std::optional<QVariant> result;
};
} // namespace

DialogService::~DialogService() {
    // A copy, because each dismissal removes its dialog from _open during the loop.
    const QList<DialogState *> open = _open;
    for (DialogState *dialog : open)
        dialog->dismiss();
}

QList<QObject *> DialogService::openDialogObjects() const {
    QList<QObject *> list;
    for (DialogState *dialog : _open)
        list.append(dialog);
    return list;
}

QCoro::Task<std::optional<QVariant>> DialogService::open(std::unique_ptr<DialogState> owned) {
    auto outcome = std::make_shared<Outcome>();
    DialogState *dialog = owned.release();
    dialog->setParent(this);
    // Connected before the dialog is announced, so an answer given inside an opened handler isn't
    // lost.
    connect(dialog, &DialogState::closed, this, [this, dialog, outcome](std::optional<QVariant> result) {
        _open.removeAll(dialog);
        emit openDialogsChanged();
        // The view may still be running its close animation on it.
        dialog->deleteLater();
        outcome->result = std::move(result);
        outcome->done.set();
    });
    _open.append(dialog);
    emit openDialogsChanged();
    emit opened(dialog);
    co_await outcome->done.wait();
    co_return std::optional<QVariant>(outcome->result);
}
