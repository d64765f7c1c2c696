/*
 * Holds the arithmetic and the JSON conversion of one cart line. Reading requires product,
 * quantity, price and tax and leaves the rest unset when absent; writing mirrors this, so unset
 * fields produce no key. Changed quantities are made on a copy through copyWith, which leaves the
 * original line as it was.
 */
#include "core/models/cart_item.h"

#include "core/models/model_json.h"

using namespace ModelJson;

double CartItem::value() const {
    double unit = price;
    if (sides) {
        // Sides are added to the unit price before multiplying, so each counts once per piece:
        // price 10 with sides of 1.50 and 0.50 at quantity 3 gives 12 × 3 = 36. Only the side's
        // own price enters, not those of its sub-options.
        for (const CartItemSide &side : *sides)
            unit += side.price;
    }
    return unit * quantity;
}

// An argument left out means "keep", so this can set printedQuantity to 0 but cannot make it
// absent again.
CartItem CartItem::copyWith(std::optional<int> newQuantity, std::optional<int> newPrintedQuantity) const {
    CartItem copy = *this;
    if (newQuantity)
        copy.quantity = *newQuantity;
    if (newPrintedQuantity)
        copy.printedQuantity = newPrintedQuantity;
    return copy;
}

CartItem CartItem::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("CartItem"));
    CartItem item;
    item.productId = r.requireString(QStringLiteral("productId"));
    item.productName = r.requireString(QStringLiteral("productName"));
    item.quantity = requireInt(r, QStringLiteral("quantity"));
    item.price = r.requireDouble(QStringLiteral("price"));
    item.tax = r.requireDouble(QStringLiteral("tax"));
    item.notes = r.nullableString(QStringLiteral("notes"));
    item.modifiers = nullableList<CartItemModifier>(r, QStringLiteral("modifiers"));
    item.sides = nullableList<CartItemSide>(r, QStringLiteral("sides"));
    item.orderedViaQR = nullableBool(r, QStringLiteral("orderedViaQR"));
    // Left unset rather than turned into 0, although both count the same, so that writing the line
    // back adds no key.
    item.acceptedQuantity = nullableInt(r, QStringLiteral("acceptedQuantity"));
    item.printedQuantity = nullableInt(r, QStringLiteral("printedQuantity"));
    item.addedAt = r.nullableString(QStringLiteral("addedAt"));
    item.addedByStaffId = r.nullableString(QStringLiteral("addedByStaffId"));
    item.isAutoAddedDeposit = nullableBool(r, QStringLiteral("isAutoAddedDeposit"));
    item.triggeredByProductId = r.nullableString(QStringLiteral("triggeredByProductId"));
    return item;
}

Json CartItem::toJson() const {
    Json out = Json::object();
    // The qualification is needed: inside this class the plain name finds the member function
    // value(), which hides the helper of the same name.
    out["productId"] = ModelJson::value(productId);
    out["productName"] = ModelJson::value(productName);
    out["quantity"] = ModelJson::value(quantity);
    out["price"] = ModelJson::value(price);
    out["tax"] = ModelJson::value(tax);
    putIfSet(out, "notes", notes);
    putIfSet(out, "modifiers", modifiers);
    putIfSet(out, "sides", sides);
    putIfSet(out, "orderedViaQR", orderedViaQR);
    putIfSet(out, "acceptedQuantity", acceptedQuantity);
    putIfSet(out, "printedQuantity", printedQuantity);
    putIfSet(out, "addedAt", addedAt);
    putIfSet(out, "addedByStaffId", addedByStaffId);
    putIfSet(out, "isAutoAddedDeposit", isAutoAddedDeposit);
    putIfSet(out, "triggeredByProductId", triggeredByProductId);
    return out;
}
