#pragma once

#include "core/dialogs/dialog_state.h"

#include <QtQml/qqmlregistration.h>

// The clock-out dialog: shows the working time and asks for the minutes of break. Ends with the
// minutes (an int) on "Abmelden", without a result on "Abbrechen" or a tap beside it.
class ClockOutDialogState : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the side drawer")
    Q_PROPERTY(QString workTime READ workTime CONSTANT)

public:
    explicit ClockOutDialogState(QString workTime, QObject *parent = nullptr)
        : DialogState(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/shared/widgets/ClockOutDialog.qml")), true, parent),
          _workTime(std::move(workTime)) {}

    QString workTime() const { return _workTime; }

    // "Abmelden" with the field's text.
    Q_INVOKABLE void confirm(const QString &breakText) { close(breakMinutes(breakText)); }
    Q_INVOKABLE void cancel() { dismiss(); }

    // The field as whole minutes: a text that is no whole number counts as 0, and so does a
    // negative one (a break cannot lengthen the working time).
    static int breakMinutes(const QString &text) {
        bool ok = false;
        const int minutes = text.trimmed().toInt(&ok, 10);
        return ok && minutes > 0 ? minutes : 0;
    }

private:
    QString _workTime;
};
