#include "shared/widgets/dialog_share_sheet.h"

#include "core/dialogs/dialog_service.h"
#include "core/platform/clipboard.h"
#include "shared/widgets/share_dialog_state.h"

QCoro::Task<> DialogShareSheet::share(QString text, QString subject) {
    const std::optional<QVariant> result =
        co_await _dialogs.open(std::make_unique<ShareDialogState>(subject, text));
    if (result && result->toString() == QLatin1String("copy"))
        _clipboard().setText(text);
}
