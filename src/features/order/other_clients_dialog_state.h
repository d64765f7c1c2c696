#pragma once

#include "core/dialogs/dialog_state.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

// "Aktive Mitarbeiter": this device first, then the other devices at the seat, as they were when
// the dialog opened. Its one action closes it.
class OtherClientsDialogState : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the order screen's presence chip")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString myName READ myName CONSTANT)
    Q_PROPERTY(QStringList otherNames READ otherNames CONSTANT)
public:
    OtherClientsDialogState(QString myName, QStringList otherNames, QObject *parent = nullptr)
        : DialogState(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/features/order/OtherClientsDialog.qml")), true,
                      parent),
          _myName(std::move(myName)), _otherNames(std::move(otherNames)) {}

    QString title() const { return QStringLiteral("Aktive Mitarbeiter (%1)").arg(_otherNames.size() + 1); }
    QString myName() const { return _myName; }
    QStringList otherNames() const { return _otherNames; }

    Q_INVOKABLE void confirm() { close(true); }

private:
    QString _myName;
    QStringList _otherNames;
};
