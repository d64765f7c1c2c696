/*
 * Turns a typed price and note into the result of the price dialog, and reads such a result back.
 * confirm parses the text, then either closes with a variant map or shows a message and leaves the
 * dialog open. fromVariant is the counterpart of toVariant and checks the price again, since a
 * variant can hold anything.
 */
#include "features/order/flexible_price_dialog_state.h"

#include "core/error/message_center.h"
#include "core/utils/plausible_amounts.h"
#include "shared/widgets/side_selection_result.h"

#include <QLocale>
#include <QVariantMap>
#include <cmath>

QVariant FlexiblePriceResult::toVariant() const {
    // An absent note is stored as a null variant, which fromVariant reads as no note.
    return QVariantMap{{QStringLiteral("price"), price}, {QStringLiteral("note"), note ? QVariant(*note) : QVariant()}};
}

std::optional<FlexiblePriceResult> FlexiblePriceResult::fromVariant(const QVariant &result) {
    const QVariantMap map = result.toMap();
    bool isNumber = false;
    const double price = map.value(QStringLiteral("price")).toDouble(&isNumber);
    // A variant without a map gives an empty one, so isNumber is false. Written as !(price > 0),
    // the test refuses NaN too.
    if (!isNumber || !(price > 0))
        return std::nullopt;
    FlexiblePriceResult read{price, std::nullopt};
    const QVariant note = map.value(QStringLiteral("note"));
    if (!note.isNull())
        read.note = note.toString();
    return read;
}

FlexiblePriceDialogState::FlexiblePriceDialogState(const Product &product, MessageCenter &messages, QObject *parent)
    : DialogState(QUrl(QStringLiteral("qrc:/Kelvarion/Pos/features/order/FlexiblePriceDialog.qml")), true, parent),
      _title(product.shortLabel.value_or(product.name)), _messages(messages) {}

std::optional<double> FlexiblePriceDialogState::parsePrice(const QString &text) {
    QString number = text.trimmed();
    // "12,50" becomes "12.50" and reads as 12.5 whatever the system's language, because the C
    // locale does the parsing.
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool isNumber = false;
    const double price = QLocale::c().toDouble(number, &isNumber);
    if (!isNumber || !(price > 0) || !PlausibleAmounts::isUnitPrice(price))
        return std::nullopt;
    return price;
}

void FlexiblePriceDialogState::confirm(const QString &priceText, const QString &notes) {
    const std::optional<double> price = parsePrice(priceText);
    if (!price) {
        SnackBar snackBar;
        snackBar.text = invalidPriceText;
        snackBar.backgroundColor = QColor(QStringLiteral("#D32F2F"));
        snackBar.duration = std::chrono::seconds(4);
        _messages.showSnackBar(snackBar);
        return;
    }
    close(FlexiblePriceResult{*price, SideSelectionResult::trimmedNote(notes)}.toVariant());
}
