#pragma once

#include "core/models/product.h"
#include "core/dialogs/dialog_state.h"

#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// What the quantity pad closes with: {"quantity": at least 1, "notes": trimmed, maybe empty}.
struct QuantityPadResult {
    int quantity = 0;
    QString notes;

    QVariant toVariant() const;
    static std::optional<QuantityPadResult> fromVariant(const QVariant &result);
};

// The quantity pad of a long-pressed product: up to four digits, a note, "Hinzufügen" only with a
// quantity above 0.
class QuantityPadDialogState : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the order screen")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString digits READ digits NOTIFY digitsChanged)

public:
    static constexpr int maxDigits = 4;

    explicit QuantityPadDialogState(const Product &product, QObject *parent = nullptr);

    QString title() const { return _title; }
    QString digits() const { return _digits; }
    // The digits as a number; 0 without any.
    int quantity() const { return _digits.toInt(); }

    Q_INVOKABLE void appendDigit(const QString &digit);
    Q_INVOKABLE void clear();
    Q_INVOKABLE void backspace();
    // Closes with the quantity and the note; with no quantity above 0 the pad stays open.
    Q_INVOKABLE void confirm(const QString &notes);
    Q_INVOKABLE void cancel() { dismiss(); }

signals:
    void digitsChanged();

private:
    void setDigits(QString digits);

    QString _title;
    QString _digits;
};
