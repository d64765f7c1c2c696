#pragma once

#include "core/platform/share_sheet.h"

#include <functional>

class Clipboard;
class DialogService;

// The desktop has no share sheet: a dialog shows the text to select or copy, the subject as its
// title, with "Kopieren" and "Schließen". The clipboard is looked up when the text is copied, as
// the one in place may be exchanged after the sheet was made.
class DialogShareSheet : public ShareSheet {
public:
    DialogShareSheet(DialogService &dialogs, std::function<Clipboard &()> clipboard)
        : _dialogs(dialogs), _clipboard(std::move(clipboard)) {}
    QCoro::Task<> share(QString text, QString subject) override;

private:
    DialogService &_dialogs;
    std::function<Clipboard &()> _clipboard;
};
