/*
 * Carries the wording of a question to its QML dialog and the answer back to whoever opened it.
 * The texts and the colour flag are set once at construction and exposed as constant properties,
 * so bindings have no change signal to wait for. The answer leaves through the base class, which
 * ends the dialog.
 */
#pragma once

#include "core/dialogs/dialog_state.h"

#include <QtQml/qqmlregistration.h>

// A question with two answers: the cancel action ends it without a result, the confirm action
// with true. A destructive confirmation is drawn in red.
class ConfirmDialogState : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the screen that asks")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)
    Q_PROPERTY(bool destructive READ destructive CONSTANT)
public:
    // The `true` given to the base lets a tap beside the dialog close it, which leaves no result:
    // a caller has to take a missing result as no.
    ConfirmDialogState(QString title, QString text, QString cancelLabel, QString confirmLabel, bool destructive,
                       QObject *parent = nullptr)
        : DialogState(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/shared/widgets/ConfirmDialog.qml")), true, parent),
          _title(std::move(title)), _text(std::move(text)), _cancelLabel(std::move(cancelLabel)),
          _confirmLabel(std::move(confirmLabel)), _destructive(destructive) {}

    QString title() const { return _title; }
    QString text() const { return _text; }
    QString cancelLabel() const { return _cancelLabel; }
    QString confirmLabel() const { return _confirmLabel; }
    bool destructive() const { return _destructive; }

    Q_INVOKABLE void confirm() { close(true); }
    Q_INVOKABLE void cancel() { dismiss(); }

private:
    QString _title;
    QString _text;
    QString _cancelLabel;
    QString _confirmLabel;
    bool _destructive;
};
