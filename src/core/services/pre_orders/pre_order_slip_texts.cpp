/*
 * Turns a due pre-order into the German texts and item lines of its slip. The header takes the
 * first id that has text, and the message origin builds on the scheduled label, so both show the
 * same local time. Nothing is kept between calls.
 */
#include "core/services/pre_orders/pre_order_slip_texts.h"

#include "core/utils/optional_text.h"

#include <QDateTime>

namespace {

// An id without a slash comes back whole.
QString afterLastSlash(const QString &id) { return id.section(QLatin1Char('/'), -1); }

} // namespace

namespace PreOrderSlipTexts {

QString headerLineFor(const DuePreOrder &preOrder) {
    if (hasText(preOrder.externalId))
        return QStringLiteral("Booking ") + *preOrder.externalId;
    if (hasText(preOrder.customerId))
        return QStringLiteral("Kunde ") + afterLastSlash(*preOrder.customerId).left(8);
    if (hasText(preOrder.seatId))
        return QStringLiteral("Tisch ") + afterLastSlash(*preOrder.seatId);
    return QStringLiteral("Vorbestellung");
}

std::optional<QString> scheduledLabelFor(const std::optional<QString> &scheduledFor) {
    if (!hasText(scheduledFor))
        return std::nullopt;
    // A time with an offset is converted: "07:05Z" on a till two hours ahead of UTC gives "Für
    // 09:05". Text without an offset is taken as local already.
    QDateTime time = QDateTime::fromString(*scheduledFor, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return QStringLiteral("Für ") + time.toLocalTime().toString(QStringLiteral("HH:mm"));
}

QString messageOriginFor(const DuePreOrder &preOrder) {
    const std::optional<QString> scheduled = scheduledLabelFor(preOrder.scheduledFor);
    // Lowercased because the label now stands mid-phrase: "Für 09:05" becomes "für 09:05".
    return scheduled ? QStringLiteral("Vorbestellung ") + scheduled->toLower() : QStringLiteral("Vorbestellung");
}

QString titleFor(PreOrderPrintSlot slot) {
    return slot == PreOrderPrintSlot::bar ? QStringLiteral("THEKE — VORBESTELLUNG")
                                          : QStringLiteral("KÜCHE — VORBESTELLUNG");
}

QList<ReceiptItem> receiptItemsFor(const DueSlot &slot) {
    QList<ReceiptItem> lines;
    for (const DueItem &item : slot.items) {
        ReceiptItem line;
        line.productName = item.productName;
        line.quantity = item.quantity;
        line.unitPrice = item.price;
        // Quantity times unit price only: 3 at 2.50 give 7.50. Prices of sides are not added here;
        // they travel in the modifiers.
        line.totalPrice = double(item.quantity) * item.price;
        line.notes = item.notes;
        QList<ReceiptSide> sides;
        for (const DueItemSide &side : item.sides)
            sides.append({side.name, side.price});
        line.modifiers = sides;
        lines.append(line);
    }
    return lines;
}

} // namespace PreOrderSlipTexts
