/*
 * Carries cart lines between the backend's form and the one the order screen edits, and works out
 * what a line costs. Loading goes through fromCartItem(), saving through toCartItems(), which
 * converts line by line and keeps their order. The round trip is not an exact copy: accepted units
 * are read but not written back, and a loaded line may leave with the catalogue's tax instead of
 * the stored one.
 */
#include "features/order/local_cart_item.h"

#include "core/models/catalogue_data.h"

LocalCartItem LocalCartItem::copyWith(std::optional<int> newQuantity, std::optional<int> newPrintedQuantity,
                                      std::optional<int> newAcceptedQuantity,
                                      std::optional<QString> newAddedAt) const {
    // Starting from the whole line carries over the fields without a parameter here, such as
    // sides, notes and the deposit marks.
    LocalCartItem copy = *this;
    // The test is for presence, not value, so a given 0 replaces the quantity.
    if (newQuantity)
        copy.quantity = *newQuantity;
    if (newPrintedQuantity)
        copy.printedQuantity = newPrintedQuantity;
    if (newAcceptedQuantity)
        copy.acceptedQuantity = newAcceptedQuantity;
    if (newAddedAt)
        copy.addedAt = *newAddedAt;
    return copy;
}

double LocalCartItem::totalPrice() const {
    // Sides are charged per unit: 8.00 with sides of 1.00 and 0.50 gives 9.50, and 28.50 for
    // quantity 3.
    double unit = price;
    for (const Side &side : sides)
        unit += side.price;
    return unit * quantity;
}

LocalCartItem LocalCartItem::fromCartItem(const CartItem &item, const CatalogueData *catalogue) {
    LocalCartItem line;
    line.productId = item.productId;
    line.productName = item.productName;
    line.price = item.price;
    line.quantity = item.quantity;
    line.notes = item.notes;
    line.printedQuantity = item.printedQuantity;
    line.acceptedQuantity = item.acceptedQuantity;
    line.tax = item.tax;
    // Without a catalogue, or when it lacks the product, the stored rate set just above stays.
    if (const Product *product = catalogue ? catalogue->productById(item.productId) : nullptr)
        line.tax = product->tax;
    if (item.sides) {
        for (const CartItemSide &stored : *item.sides) {
            Side side;
            side.id = stored.id;
            side.name = stored.name;
            side.price = stored.price;
            side.groupName = stored.groupName;
            side.tax = loadedSideTax;
            line.sides.append(side);
        }
    }
    line.addedAt = item.addedAt.value_or(defaultAddedAt);
    // A bottle's deposit line must keep following its bottle after a reload or on another device.
    line.isAutoAddedDeposit = item.isAutoAddedDeposit;
    line.triggeredByProductId = item.triggeredByProductId;
    line.orderedViaQR = item.orderedViaQR;
    return line;
}

CartItem LocalCartItem::toCartItem() const {
    CartItem item;
    item.productId = productId;
    item.productName = productName;
    item.quantity = quantity;
    item.price = price;
    item.tax = tax;
    item.notes = notes;
    item.printedQuantity = printedQuantity;
    item.addedAt = addedAt;
    item.isAutoAddedDeposit = isAutoAddedDeposit;
    item.triggeredByProductId = triggeredByProductId;
    item.orderedViaQR = orderedViaQR;
    // A line without sides leaves the field as a new CartItem has it instead of setting an empty
    // list.
    if (!sides.isEmpty()) {
        QList<CartItemSide> saved;
        saved.reserve(sides.size());
        for (const Side &side : sides)
            saved.append(CartItemSide{side.id, side.name, side.price, std::nullopt, side.groupName, std::nullopt});
        item.sides = std::move(saved);
    }
    return item;
}

QList<CartItem> toCartItems(const QList<LocalCartItem> &lines) {
    QList<CartItem> items;
    items.reserve(lines.size());
    for (const LocalCartItem &line : lines)
        items.append(line.toCartItem());
    return items;
}
