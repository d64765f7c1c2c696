#pragma once

#include "core/utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

// What happened to a seat's cart, as the backend's order-entry log records it.
enum class BonierAction {
    itemAdded,
    itemRemoved,
    itemQuantityChanged,
    itemSentToKitchen,
    cartCreated,
    cartCleared,
    cartTransferred,
    cartTransferredOut,
    cartTransferredIn,
    cartPaid,
};

// An action text the client does not know ("Unknown BonierAction: <text>").
class UnknownBonierActionError : public std::runtime_error {
public:
    explicit UnknownBonierActionError(const QString &value)
        : std::runtime_error(QStringLiteral("Unknown BonierAction: %1").arg(value).toStdString()) {}
};

namespace BonierActions {
// The enumerator with exactly this wire value (case-sensitive); raises UnknownBonierActionError.
BonierAction fromString(const QString &value);
QString wireValue(BonierAction action);
// The German label shown for the action ("An Küche", "Bezahlt", ...).
QString label(BonierAction action);
} // namespace BonierActions

struct BonierItemSide {
    QString id;

    static BonierItemSide fromJson(JsonValue json);
};

struct BonierEntryItem {
    QString productId;
    QString productName;
    int quantity = 0;
    double price = 0; // gross unit price
    std::optional<QList<BonierItemSide>> sides;
    std::optional<QString> notes;

    static BonierEntryItem fromJson(JsonValue json);
};

// Where a transfer came from and went to.
struct BonierMetadata {
    std::optional<QString> fromSeatId;
    std::optional<QString> toSeatId;

    static BonierMetadata fromJson(JsonValue json);
};

struct BonierEntry {
    QString id;
    QString cartId;
    QString seatId;
    QDateTime timestamp;
    QString staffName;
    BonierAction action = BonierAction::itemAdded;
    QList<BonierEntryItem> items;
    std::optional<BonierMetadata> metadata;

    // Strict: a missing or mistyped key, a bad date or an unknown action fails the entry.
    static BonierEntry fromJson(JsonValue json);
};
