#pragma once

#include "core/models/cart_item_modifier.h"
#include "core/models/cart_item_side.h"
#include "core/utils/json.h"
#include "core/utils/sparse_optional.h"

#include <QList>
#include <QString>
#include <optional>

// One line of a seat's cart. Optional fields keep "absent" apart from any value, so a line read
// and written back carries exactly the keys it came with.
struct CartItem {
    QString productId;
    QString productName; // at the time of sale
    int quantity = 0;
    double price = 0; // gross unit price of the product alone, without sides
    double tax = 0;
    // Out of line where most lines have none (a busy branch holds thousands of lines).
    SparseOptional<QString> notes;
    SparseOptional<QList<CartItemModifier>> modifiers;
    SparseOptional<QList<CartItemSide>> sides;
    std::optional<bool> orderedViaQR;
    std::optional<int> acceptedQuantity; // absent counts as 0
    std::optional<int> printedQuantity;  // absent counts as 0
    std::optional<QString> addedAt;
    std::optional<QString> addedByStaffId;
    std::optional<bool> isAutoAddedDeposit;
    SparseOptional<QString> triggeredByProductId;

    // (price + the sides' prices) × quantity; modifiers do not count.
    double value() const;

    CartItem copyWith(std::optional<int> newQuantity = std::nullopt,
                      std::optional<int> newPrintedQuantity = std::nullopt) const;

    static CartItem fromJson(JsonValue json);
    Json toJson() const;
    bool operator==(const CartItem &) const = default;
};
