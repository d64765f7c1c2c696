#pragma once

#include "core/dialogs/dialog_state.h"

#include <QtQml/qqmlregistration.h>

// A plain notice: a title, a text and one action that closes it with true. Whether a tap outside
// closes it (without a result) is the caller's choice.
class InfoDialogState : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the screen that shows the notice")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString actionLabel READ actionLabel CONSTANT)
public:
    InfoDialogState(QString title, QString text, QString actionLabel, bool barrierDismissible,
                    QObject *parent = nullptr)
        : DialogState(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/shared/widgets/InfoDialog.qml")),
                      barrierDismissible, parent),
          _title(std::move(title)), _text(std::move(text)), _actionLabel(std::move(actionLabel)) {}

    QString title() const { return _title; }
    QString text() const { return _text; }
    QString actionLabel() const { return _actionLabel; }

    Q_INVOKABLE void confirm() { close(true); }

private:
    QString _title;
    QString _text;
    QString _actionLabel;
};
