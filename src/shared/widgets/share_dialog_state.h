#pragma once

#include "core/dialogs/dialog_state.h"

#include <QtQml/qqmlregistration.h>

// The desktop's share sheet: the subject as title, the text to select, "Kopieren" (closes with
// "copy") and "Schließen" (closes without a result).
class ShareDialogState : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the share sheet")
    Q_PROPERTY(QString subject READ subject CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
public:
    ShareDialogState(QString subject, QString text, QObject *parent = nullptr)
        : DialogState(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/shared/widgets/ShareDialog.qml")), true, parent),
          _subject(std::move(subject)), _text(std::move(text)) {}

    QString subject() const { return _subject; }
    QString text() const { return _text; }

    Q_INVOKABLE void copy() { close(QStringLiteral("copy")); }

private:
    QString _subject;
    QString _text;
};
