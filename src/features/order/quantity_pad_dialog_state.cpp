/*
 * Collects a quantity as a string of digits and closes with it and a note. The key handlers all go
 * through setDigits(), which signals real changes only. toVariant() and fromVariant() must keep
 * the same two keys.
 */
#include "features/order/quantity_pad_dialog_state.h"

#include <QVariantMap>

QVariant QuantityPadResult::toVariant() const {
    return QVariantMap{{QStringLiteral("quantity"), quantity}, {QStringLiteral("notes"), notes}};
}

std::optional<QuantityPadResult> QuantityPadResult::fromVariant(const QVariant &result) {
    // A variant without a map becomes an empty map, whose missing quantity fails toInt(), so it
    // ends as nullopt.
    const QVariantMap map = result.toMap();
    bool isNumber = false;
    const int quantity = map.value(QStringLiteral("quantity")).toInt(&isNumber);
    if (!isNumber || quantity < 1)
        return std::nullopt;
    return QuantityPadResult{quantity, map.value(QStringLiteral("notes")).toString()};
}

QuantityPadDialogState::QuantityPadDialogState(const Product &product, QObject *parent)
    : DialogState(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/features/order/QuantityPadDialog.qml")), true, parent),
      _title(product.shortLabel.value_or(product.name)) {}

void QuantityPadDialogState::appendDigit(const QString &digit) {
    if (digit.size() != 1 || !digit.at(0).isDigit())
        return;
    // The cut keeps the front: "1234" plus "5" stays "1234" and signals nothing. Leading zeros use
    // up places, so "0005" is full and counts as 5.
    setDigits((_digits + digit).left(maxDigits));
}

void QuantityPadDialogState::clear() { setDigits({}); }

// chopped(1) needs at least one character, so an empty entry must not reach it.
void QuantityPadDialogState::backspace() { setDigits(_digits.size() <= 1 ? QString() : _digits.chopped(1)); }

void QuantityPadDialogState::confirm(const QString &notes) {
    if (quantity() > 0)
        close(QuantityPadResult{quantity(), notes.trimmed()}.toVariant());
}

void QuantityPadDialogState::setDigits(QString digits) {
    if (digits == _digits)
        return;
    _digits = std::move(digits);
    emit digitsChanged();
}
