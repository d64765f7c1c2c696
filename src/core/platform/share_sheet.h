#pragma once

#include <QCoroTask>
#include <QString>

class Clipboard;
class DialogService;

// The system's share sheet: hands a text (a link) to another app, with a subject where the
// channel has one. Tests put a recorder in place.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual QCoro::Task<> share(QString text, QString subject) = 0;
};

// The desktop has no share sheet: a dialog shows the text to select or copy, the subject as its
// title, with "Kopieren" and "Schließen".
class DialogShareSheet : public ShareSheet {
public:
    DialogShareSheet(DialogService &dialogs, Clipboard &clipboard) : _dialogs(dialogs), _clipboard(clipboard) {}
    QCoro::Task<> share(QString text, QString subject) override;

private:
    DialogService &_dialogs;
    Clipboard &_clipboard;
};
