#pragma once

#include "core/dialogs/dialog_state.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

// "Rechnung stornieren": a reason from the presets or typed. Tapping a preset puts its text into
// the field; typing so that the field is not empty takes the preset's highlight away and keeps
// the typed text as it is. "Stornieren" ends with the field's text (maybe empty: the caller then
// sends nothing); "Abbrechen" or a tap outside ends without a result.
class CancelInvoiceDialogState : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the order history")
    Q_PROPERTY(QString invoiceNumber READ invoiceNumber CONSTANT)
    Q_PROPERTY(QStringList presets READ presets CONSTANT)
    Q_PROPERTY(int selectedPreset READ selectedPreset NOTIFY changed)
    Q_PROPERTY(QString reason READ reason NOTIFY changed)
public:
    explicit CancelInvoiceDialogState(QString invoiceNumber, QObject *parent = nullptr)
        : DialogState(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/features/orders/CancelInvoiceDialog.qml")), true, parent),
          _invoiceNumber(std::move(invoiceNumber)) {}

    static QStringList presetReasons() {
        return {QStringLiteral("Gast hat storniert"), QStringLiteral("Falsche Bestellung"), QStringLiteral("Küchenfehler"),
                QStringLiteral("Andere Gründe")};
    }

    QString invoiceNumber() const { return _invoiceNumber; }
    QStringList presets() const { return presetReasons(); }
    int selectedPreset() const { return _selectedPreset; } // -1: none
    QString reason() const { return _reason; }

    Q_INVOKABLE void choosePreset(int index) {
        if (index < 0 || index >= presetReasons().size())
            return;
        _selectedPreset = index;
        _reason = presetReasons().at(index);
        emit changed();
    }
    // Every change of the field's text.
    Q_INVOKABLE void editReason(const QString &text) {
        if (text == _reason)
            return;
        _reason = text;
        if (!text.isEmpty())
            _selectedPreset = -1;
        emit changed();
    }
    Q_INVOKABLE void confirm() { close(_reason); }
    Q_INVOKABLE void cancel() { dismiss(); }

signals:
    void changed();

private:
    QString _invoiceNumber;
    int _selectedPreset = -1;
    QString _reason;
};
