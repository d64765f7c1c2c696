#pragma once

#include "core/models/cart_item.h"
#include "core/models/side.h"

#include <QList>
#include <QString>
#include <optional>

struct CatalogueData;

// One line of the order screen's own cart. It has no id: change detection matches lines by
// product and `addedAt`.
struct LocalCartItem {
    // Lines the backend stored without a time load (and save back) with this one.
    static inline const QString defaultAddedAt = QStringLiteral("2020-01-01T00:00:00.000Z");
    // Sides of loaded lines carry no tax of their own in the cart; they count with this rate.
    static constexpr double loadedSideTax = 10.0;

    QString productId;
    QString productName;
    double price = 0; // gross unit price without sides
    int quantity = 0;
    QList<Side> sides;
    std::optional<QString> notes;
    double tax = 0;
    std::optional<int> printedQuantity;  // absent counts as 0
    std::optional<int> acceptedQuantity; // kept locally, never saved
    QString addedAt;
    std::optional<bool> isAutoAddedDeposit;
    std::optional<QString> triggeredByProductId;
    // A guest's line from the QR order page: the table map announces and prints such lines by
    // this mark, so a save must hand it back as it came.
    std::optional<bool> orderedViaQR;

    // Values that are given replace the field; the others are copied (none can be cleared).
    LocalCartItem copyWith(std::optional<int> newQuantity = std::nullopt,
                           std::optional<int> newPrintedQuantity = std::nullopt,
                           std::optional<int> newAcceptedQuantity = std::nullopt,
                           std::optional<QString> newAddedAt = std::nullopt) const;

    // (price + the sides' prices) × quantity
    double totalPrice() const;
    int printedUnits() const { return printedQuantity.value_or(0); }

    // A backend line as the screen keeps it. Tax: the catalogue product's, when `catalog` has
    // the product; else the stored rate. What the screen does not keep (modifiers, who added it,
    // the sides' groups and sub-options) is dropped; the automatic-deposit marks and the QR mark
    // stay.
    static LocalCartItem fromCartItem(const CartItem &item, const CatalogueData *catalogue);
    // The backend line that is saved: never the accepted units or modifiers; the deposit marks
    // and the QR mark only where the line has them.
    CartItem toCartItem() const;

    bool operator==(const LocalCartItem &) const = default;
};

// The whole cart as the save body's "items".
QList<CartItem> toCartItems(const QList<LocalCartItem> &lines);

// Printed units taken off a line, waiting for their cancellation slip.
struct PendingCancellation {
    LocalCartItem item; // the line as it was before the removal
    int quantity = 0;
};
