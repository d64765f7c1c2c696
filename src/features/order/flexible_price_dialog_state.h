#pragma once

#include "core/models/product.h"
#include "core/dialogs/dialog_state.h"

#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class MessageCenter;

// What the price dialog closes with: a price above 0 and the note, trimmed (none when empty).
struct FlexiblePriceResult {
    double price = 0;
    std::optional<QString> note;

    QVariant toVariant() const;
    static std::optional<FlexiblePriceResult> fromVariant(const QVariant &result);
};

// The price of a product sold at a price typed in: "Preis (€)" and a note.
class FlexiblePriceDialogState : public DialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the order screen")
    Q_PROPERTY(QString title READ title CONSTANT)

public:
    static inline const QString invalidPriceText = QStringLiteral("Bitte einen gültigen Preis eingeben.");

    FlexiblePriceDialogState(const Product &product, MessageCenter &messages, QObject *parent = nullptr);

    // A price as typed: trimmed, a comma for the point; a number above 0 and below the unit price
    // limit (`PlausibleAmounts`), not rounded. A thousands separator is refused ("1.234,5"), so
    // is anything else unreadable.
    static std::optional<double> parsePrice(const QString &text);

    QString title() const { return _title; }

    // Closes with the price and the note; an unreadable price keeps the dialog open and says so on
    // a red snack bar.
    Q_INVOKABLE void confirm(const QString &priceText, const QString &notes);
    Q_INVOKABLE void cancel() { dismiss(); }

private:
    QString _title;
    MessageCenter &_messages;
};
