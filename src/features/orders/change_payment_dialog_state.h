#pragma once

#include "core/dialogs/dialog_state.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

// "Zahlungsart ändern": the invoice's current method and a choice among the loaded methods'
// names, in the reply's order. The chosen name starts as the current method's text, shown as
// chosen only when a method has that name. "Ändern" ends with the chosen name (also when it is
// the current one); "Abbrechen" or a tap outside without a result.
class ChangePaymentDialogState : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the order history")
    Q_PROPERTY(QString invoiceNumber READ invoiceNumber CONSTANT)
    Q_PROPERTY(QString currentMethod READ currentMethod CONSTANT)
    Q_PROPERTY(QStringList methods READ methods CONSTANT)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
public:
    ChangePaymentDialogState(QString invoiceNumber, QString currentMethod, QStringList methods, QObject *parent = nullptr)
        : DialogState(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/features/orders/ChangePaymentDialog.qml")), true, parent),
          _invoiceNumber(std::move(invoiceNumber)), _currentMethod(std::move(currentMethod)),
          _methods(std::move(methods)), _selectedIndex(int(_methods.indexOf(_currentMethod))),
          _chosenName(_currentMethod) {}

    QString invoiceNumber() const { return _invoiceNumber; }
    QString currentMethod() const { return _currentMethod; }
    QStringList methods() const { return _methods; }
    int selectedIndex() const { return _selectedIndex; } // -1: none shown as chosen

    Q_INVOKABLE void choose(int index) {
        if (index < 0 || index >= _methods.size())
            return;
        _selectedIndex = index;
        _chosenName = _methods.at(index);
        emit changed();
    }
    Q_INVOKABLE void confirm() { close(_chosenName); }
    Q_INVOKABLE void cancel() { dismiss(); }

signals:
    void changed();

private:
    QString _invoiceNumber;
    QString _currentMethod;
    QStringList _methods;
    int _selectedIndex;
    QString _chosenName;
};
