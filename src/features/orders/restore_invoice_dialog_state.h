#pragma once

#include "core/dialogs/dialog_state.h"

#include <QtQml/qqmlregistration.h>

// "Rechnung wiederherstellen": the backend cancels the invoice and opens its table again.
// "Wiederherstellen" ends with true; "Abbrechen" or a tap outside without a result.
class RestoreInvoiceDialogState : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the order history")
    Q_PROPERTY(QString text READ text CONSTANT)
public:
    explicit RestoreInvoiceDialogState(const QString &invoiceNumber, QObject *parent = nullptr)
        : DialogState(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/features/orders/RestoreInvoiceDialog.qml")), true, parent),
          _text(QStringLiteral("Rechnung ") + invoiceNumber +
                QStringLiteral(" stornieren und den Tisch wieder öffnen?")) {}

    QString text() const { return _text; }

    Q_INVOKABLE void confirm() { close(true); }
    Q_INVOKABLE void cancel() { dismiss(); }

private:
    QString _text;
};
