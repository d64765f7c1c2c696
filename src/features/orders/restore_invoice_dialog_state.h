#pragma once

#include "core/dialogs/dialog_state.h"

#include <QtQml/qqmlregistration.h>

// "Rechnung wiederherstellen": the backend cancels the invoice and opens its table again.
// "Wiederherstellen" ends with true; "Abbrechen" or a tap outside without a result. Below the
// question, once the table's cart has been read: whether guests sit there now, whose bill the
// restored lines may join.
class RestoreInvoiceDialogState : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the order history")
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString tableNote READ tableNote NOTIFY tableNoteChanged)
public:
    explicit RestoreInvoiceDialogState(const QString &invoiceNumber, QObject *parent = nullptr)
        : DialogState(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/features/orders/RestoreInvoiceDialog.qml")), true, parent),
          _text(QStringLiteral("Rechnung ") + invoiceNumber +
                QStringLiteral(" stornieren und den Tisch wieder öffnen?")) {}

    QString text() const { return _text; }
    // Empty while the table is read and when it is free.
    QString tableNote() const { return _tableNote; }
    void setTableNote(const QString &note) {
        if (_tableNote == note)
            return;
        _tableNote = note;
        emit tableNoteChanged();
    }

    Q_INVOKABLE void confirm() { close(true); }
    Q_INVOKABLE void cancel() { dismiss(); }

signals:
    void tableNoteChanged();

private:
    QString _text;
    QString _tableNote;
};
