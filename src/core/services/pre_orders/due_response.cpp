/*
 * Turns the JSON of the due request into records from the top down: the reply holds pre-orders,
 * these hold slots, slots hold items and items hold sides. Each level has a read function that
 * wraps its object in a JsonReader and hands its lists to objectsOf, which calls the read function
 * of the level below. Nothing in between catches, so an exception at the lowest level ends the
 * whole parse.
 */
#include "core/services/pre_orders/due_response.h"

#include "core/utils/json_reader.h"

namespace {

// Calls `read` for every object of the array under `key`; other entries are skipped.
template <typename T, typename Read>
QList<T> objectsOf(const JsonReader &reader, const QString &key, Read read) {
    QList<T> out;
    for (const Json &entry : reader.optionalArray(key)) {
        // An array such as [{…}, 5, null] gives one record; the order of the objects is kept.
        if (entry.is_object())
            out.append(read(entry));
    }
    return out;
}

DueItemSide readSide(const Json &json) {
    const JsonReader reader(json, QStringLiteral("sides[]"));
    return {reader.optionalString(QStringLiteral("id")), reader.optionalString(QStringLiteral("name")),
            reader.optionalDouble(QStringLiteral("price"))};
}

DueItem readItem(const Json &json) {
    const JsonReader reader(json, QStringLiteral("items[]"));
    DueItem item;
    // The one field here that is read as required, while the others have a default or may be null.
    item.productId = reader.requireString(QStringLiteral("productId"));
    item.productName = reader.optionalString(QStringLiteral("productName"));
    // An item without a quantity counts as one piece, the same as the struct's own default.
    item.quantity = reader.optionalTruncatedInt(QStringLiteral("quantity"), 1);
    item.price = reader.optionalDouble(QStringLiteral("price"));
    item.notes = reader.nullableString(QStringLiteral("notes"));
    item.sides = objectsOf<DueItemSide>(reader, QStringLiteral("sides"), readSide);
    return item;
}

DueSlot readSlot(const Json &json) {
    const JsonReader reader(json, QStringLiteral("slots[]"));
    DueSlot slot;
    slot.slot = preOrderPrintSlotFromText(reader.optionalString(QStringLiteral("slot")));
    slot.printerId = reader.optionalString(QStringLiteral("printerId"));
    slot.items = objectsOf<DueItem>(reader, QStringLiteral("items"), readItem);
    return slot;
}

DuePreOrder readPreOrder(const Json &json) {
    const JsonReader reader(json, QStringLiteral("items[]"));
    DuePreOrder preOrder;
    // Static, so it is built once and outlives the reader that is made from it.
    static const Json emptyObject = Json::object();
    const JsonValue given = reader.optionalObject(QStringLiteral("preOrder"));
    // An entry without a "preOrder" object is read as if that object were empty, so its slots are
    // kept.
    const JsonReader details(given.is_object() ? given : JsonValue(emptyObject), QStringLiteral("preOrder"));
    preOrder.id = details.optionalString(QStringLiteral("id"));
    preOrder.scheduledFor = details.nullableString(QStringLiteral("scheduledFor"));
    preOrder.seatId = details.nullableString(QStringLiteral("seatId"));
    preOrder.customerId = details.nullableString(QStringLiteral("customerId"));
    preOrder.externalId = details.nullableString(QStringLiteral("externalId"));
    // Read from the entry itself, not from the details: "slots" stands beside "preOrder", not
    // inside it.
    preOrder.printSlots = objectsOf<DueSlot>(reader, QStringLiteral("slots"), readSlot);
    return preOrder;
}

} // namespace

DueResponse DueResponse::fromJson(const Json &json) {
    const JsonReader reader(json, QStringLiteral("DueResponse"));
    DueResponse response;
    // These "items" are the due pre-orders; the "items" of a slot are the products on its slip.
    response.items = objectsOf<DuePreOrder>(reader, QStringLiteral("items"), readPreOrder);
    // The list is parsed even when this is set, so a caller has to look at the flag before using
    // the items.
    response.disabled = reader.optionalBool(QStringLiteral("disabled"));
    // "branchId", "leadMinutes", an item's "tax" and the pre-order's "notes" are not used.
    return response;
}
