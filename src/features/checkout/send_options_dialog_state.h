#pragma once

#include "core/dialogs/dialog_state.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

// "Senden": how the digital receipt goes to the guest. Each channel closes the dialog with its
// output mode ("whatsapp", "sms", "email"); "Abbrechen" closes it without one.
class SendOptionsDialogState : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the checkout screen")
public:
    explicit SendOptionsDialogState(QObject *parent = nullptr)
        : DialogState(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/features/checkout/SendOptionsDialog.qml")), false,
                      parent) {}

    Q_INVOKABLE void choose(const QString &mode) {
        if (mode == QLatin1String("whatsapp") || mode == QLatin1String("sms") || mode == QLatin1String("email"))
            close(mode);
    }
};
