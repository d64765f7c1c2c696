/*
 * Converts a seat's cart from and to JSON, leaving each line to CartItem's own fromJson and
 * toJson. Identity, items and both timestamps are required. The optional fields are written only
 * when set, so that "not known" survives a read and a write.
 */
#include "core/models/cart.h"

#include "core/models/model_json.h"

using namespace ModelJson;

Cart Cart::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("Cart"));
    Cart cart;
    cart.id = r.requireString(QStringLiteral("id"));
    cart.seatId = r.requireString(QStringLiteral("seatId"));
    cart.items = readList<CartItem>(r.requireArray(QStringLiteral("items")));
    // Only the presence of a text is asked for; its date format is not checked, and it is written
    // back unchanged.
    cart.createdAt = r.requireString(QStringLiteral("createdAt"));
    cart.updatedAt = r.requireString(QStringLiteral("updatedAt"));
    // A cart without a status counts as active, and toJson then writes the key although the input
    // had none.
    cart.status = r.optionalString(QStringLiteral("status"), QStringLiteral("active"));
    cart.staffId = r.nullableString(QStringLiteral("staffId"));
    cart.branchId = r.nullableString(QStringLiteral("branchId"));
    // Three states are kept: unset, false and true. An explicit false is written back, an unset
    // one is left out.
    cart.isAcceptedByKitchen = nullableBool(r, QStringLiteral("isAcceptedByKitchen"));
    cart.acceptedByKitchenAt = r.nullableString(QStringLiteral("acceptedByKitchenAt"));
    cart.isCompletedByKitchen = nullableBool(r, QStringLiteral("isCompletedByKitchen"));
    cart.completedByKitchenAt = r.nullableString(QStringLiteral("completedByKitchenAt"));
    return cart;
}

Json Cart::toJson() const {
    Json out = Json::object();
    out["id"] = value(id);
    out["seatId"] = value(seatId);
    out["items"] = value(items);
    out["createdAt"] = value(createdAt);
    out["updatedAt"] = value(updatedAt);
    out["status"] = value(status);
    // From here on the keys are conditional. A new optional field needs a line in both functions,
    // or it is lost when a cart is read and written back.
    putIfSet(out, "staffId", staffId);
    putIfSet(out, "branchId", branchId);
    putIfSet(out, "isAcceptedByKitchen", isAcceptedByKitchen);
    putIfSet(out, "acceptedByKitchenAt", acceptedByKitchenAt);
    putIfSet(out, "isCompletedByKitchen", isCompletedByKitchen);
    putIfSet(out, "completedByKitchenAt", completedByKitchenAt);
    return out;
}
