#pragma once

#include "core/models/seat.h"
#include "core/dialogs/dialog_state.h"

#include <QDateTime>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// "Vorbestellung": a pre-order read-only, for a completed or cancelled one or one that belongs to
// neither a table nor a customer. Seat, due time, status, notes and items with their sides and
// amounts, and the total. It closes with its buttons or a tap beside it, without a result. Item
// data of the wrong type makes its content fail as a whole (`error`).
class PreOrderDetailsDialogState : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the table map")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString timeText READ timeText CONSTANT)
    Q_PROPERTY(QString statusLabel READ statusLabel CONSTANT)
    Q_PROPERTY(QString statusColour READ statusColor CONSTANT)
    Q_PROPERTY(QString notes READ notes CONSTANT)
    // Maps of "quantityText" ("2x"), "name", "amount" and "sides" (maps of "name" and "amount").
    Q_PROPERTY(QVariantList items READ items CONSTANT)
    Q_PROPERTY(QString totalText READ totalText CONSTANT)
    Q_PROPERTY(QString error READ error CONSTANT)

public:
    PreOrderDetailsDialogState(const Seat &seat, const QDateTime &now, QObject *parent = nullptr);

    QString name() const { return _name; }
    QString timeText() const { return _timeText; }
    QString statusLabel() const { return _statusLabel; }
    QString statusColor() const { return _statusColor; }
    QString notes() const { return _notes; }
    QVariantList items() const { return _items; }
    QString totalText() const { return _totalText; }
    QString error() const { return _error; }

private:
    void readItems(const QList<Json> &items);

    QString _name;
    QString _timeText;
    QString _statusLabel;
    QString _statusColor;
    QString _notes;
    QVariantList _items;
    QString _totalText;
    QString _error;
};
