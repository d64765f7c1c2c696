#pragma once

#include "core/models/cart_item.h"
#include "core/utils/json.h"
#include "core/utils/sparse_optional.h"

#include <QList>
#include <QString>
#include <optional>

// The open cart of one seat as the backend stores it. Timestamps stay the backend's ISO 8601
// texts; they are compared as texts, never parsed here.
struct Cart {
    QString id;
    QString seatId; // "/seat/<key>"
    QList<CartItem> items;
    QString createdAt;
    QString updatedAt;
    QString status = QStringLiteral("active"); // "active", "checkout" or "completed"
    std::optional<QString> staffId;
    std::optional<QString> branchId;
    std::optional<bool> isAcceptedByKitchen;
    SparseOptional<QString> acceptedByKitchenAt; // out of line: most carts have neither time
    std::optional<bool> isCompletedByKitchen;
    SparseOptional<QString> completedByKitchenAt;

    static Cart fromJson(JsonValue json);
    Json toJson() const;
    bool operator==(const Cart &) const = default;
};
