/*
 * Turns the stored text of a parked bill part into a local cart ready for the checkout. parse()
 * accepts both stored shapes, reads each element with readItem() and derives the matching split
 * entry with splitItemFor(), so the cart items and the split items stay in the same order. Ids,
 * timestamps and status are then filled in from the seat and the given time.
 */
#include "features/checkout/split_cart_record.h"

#include "core/services/cart_service.h"
#include "core/utils/ids.h"
#include "core/utils/json_reader.h"

#include <QStringList>
#include <limits>

namespace {

// A parked item has no tax when the split bill did not know it; 10 % stands in.
constexpr double missingTaxRate = 10;

// A count outside the int range is reported under its key, because the cast would change it
// silently: 3000000000 would become -1294967296.
int readCount(const JsonReader &reader, const QString &key, qint64 value) {
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        reader.fail(key, QStringLiteral("is out of range"));
    return static_cast<int>(value);
}

CartItem readItem(const Json &json) {
    const JsonReader r(json, QStringLiteral("split item"));
    CartItem item;
    item.productId = r.requireString(QStringLiteral("productId"));
    item.productName = r.requireString(QStringLiteral("name"));
    item.quantity = readCount(r, QStringLiteral("quantity"), r.requireInt(QStringLiteral("quantity")));
    item.price = r.requireDouble(QStringLiteral("price"));
    item.tax = r.nullableDouble(QStringLiteral("tax")).value_or(missingTaxRate);
    item.notes = r.nullableString(QStringLiteral("notes"));
    if (const std::optional<qint64> printed = r.nullableInt(QStringLiteral("printedQuantity")))
        item.printedQuantity = readCount(r, QStringLiteral("printedQuantity"), *printed);
    // Without the key the sides stay unset, which differs from an empty list.
    if (r.has(QStringLiteral("selectedSides"))) {
        QList<CartItemSide> sides;
        for (const Json &element : r.requireArray(QStringLiteral("selectedSides"))) {
            const JsonReader s(element, QStringLiteral("split item side"));
            CartItemSide side;
            side.id = s.requireString(QStringLiteral("id"));
            side.name = s.requireString(QStringLiteral("name"));
            side.price = s.requireDouble(QStringLiteral("price"));
            sides.append(side);
        }
        item.sides = sides;
    }
    return item;
}

// The identifier is built from the product and its side ids in stored order; an item without sides
// passes an empty list.
CheckoutSplitItem splitItemFor(const CartItem &item) {
    QStringList sideIds;
    for (const CartItemSide &side : item.sides.value_or(QList<CartItemSide>()))
        sideIds.append(side.id);
    return CheckoutSplitItem{CheckoutSplitItem::identifierFor(item.productId, sideIds), item.quantity};
}

} // namespace

SplitCartRecord SplitCartRecord::parse(const QByteArray &text, const QString &seat, const QDateTime &now) {
    const Json json = JsonText::parse(text);
    SplitCartRecord record;
    // Points at the list in either shape, so one loop serves both.
    const Json *items = &json;
    if (json.is_object()) {
        const JsonReader r(json, QStringLiteral("split cart"));
        record.cartId = r.nullableString(QStringLiteral("cartId"));
        items = &r.optionalArray(QStringLiteral("items")).tree();
    } else if (!json.is_array()) {
        throw JsonReadError(QStringLiteral("split cart: neither an object nor a list"));
    }
    for (const Json &element : *items) {
        CartItem item = readItem(element);
        // Must come before the move below, which gives the item's contents away.
        record.splitItems.append(splitItemFor(item));
        record.cart.items.append(std::move(item));
    }
    // One text for both fields, so a new cart has equal creation and update times.
    const QString timestamp = CartService::localTimestamp(now);
    record.cart.id = QStringLiteral("split_") + seat;
    record.cart.seatId = Ids::withSeatPrefix(seat);
    record.cart.createdAt = timestamp;
    record.cart.updatedAt = timestamp;
    record.cart.status = QStringLiteral("checkout");
    return record;
}
