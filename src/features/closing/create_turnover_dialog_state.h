#pragma once

#include "core/dialogs/dialog_state.h"

#include <QtQml/qqmlregistration.h>

// Asks before a day closing is stored: ends with "no-print" or "print", and without a result on
// "Abbrechen", a tap beside it or the back key.
class CreateTurnoverDialogState : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the day closing screen")
    Q_PROPERTY(QString question READ question CONSTANT)

public:
    inline static const QString noPrint = QStringLiteral("no-print");
    inline static const QString print = QStringLiteral("print");

    // `date` as the dialog shows it ("dd.MM.yyyy").
    explicit CreateTurnoverDialogState(const QString &date, QObject *parent = nullptr)
        : DialogState(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/features/closing/CreateTurnoverDialog.qml")), true,
                      parent),
          _question(QStringLiteral("Möchten Sie einen Tagesabschluss für ") + date + QStringLiteral(" erstellen?")) {}

    QString question() const { return _question; }

    Q_INVOKABLE void cancel() { dismiss(); }
    Q_INVOKABLE void closeWithoutPrint() { close(noPrint); }
    Q_INVOKABLE void closeWithPrint() { close(print); }

private:
    QString _question;
};
