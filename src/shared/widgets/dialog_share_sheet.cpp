/*
 * Opens a dialog with the text, waits until it ends, and copies only when its result is the word
 * "copy".
 */
#include "shared/widgets/dialog_share_sheet.h"

#include "core/dialogs/dialog_service.h"
#include "core/platform/clipboard.h"
#include "shared/widgets/share_dialog_state.h"

QCoro::Task<> DialogShareSheet::share(QString text, QString subject) {
    std::unique_ptr<DialogState> dialog = std::make_unique<ShareDialogState>(subject, text);
    const std::optional<QVariant> result = co_await _dialogs.open(std::move(dialog));
    // Closed without a result, `result` is empty and the clipboard stays untouched.
    if (result && result->toString() == QLatin1String("copy"))
        _clipboard().setText(text);
}
