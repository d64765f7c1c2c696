/*
 * Converts a seat, its place on the floor plan and its pre-order from and to JSON. fromJson fills
 * the seat key by key, none of them required, and then runs checkSpecialOrderKeys over keys the
 * seat does not keep. toJson writes id, name, active and section in every case and the optional
 * values only when set.
 */
#include "core/models/seat.h"

#include "core/models/model_json.h"

using namespace ModelJson;

namespace {

// Null entries are dropped; every other entry must be an object.
QList<Json> objectList(const JsonReader &r, const QString &key) {
    QList<Json> out;
    for (JsonValue entry : r.requireArray(key)) {
        // Nulls have to be skipped before the object test, which they would fail. Of [null, {}, 3]
        // the null is dropped, the {} is kept and the 3 fails the whole list.
        if (entry.is_null())
            continue;
        if (!entry.is_object())
            r.fail(key, QStringLiteral("expected objects"));
        // Appending copies the entry, so the list owns its objects and does not need the reply to
        // stay alive.
        out.append(entry);
    }
    return out;
}

// The results are dropped because each read is made only for the failure it raises on a wrong
// type. Removing a call that looks idle would let such a seat through.
void checkSpecialOrderKeys(const JsonReader &r) {
    static const QString textKeys[] = {QStringLiteral("specialOrderId"),        QStringLiteral("specialOrderType"),
                                       QStringLiteral("specialOrderTypeLabel"), QStringLiteral("specialOrderStaffName"),
                                       QStringLiteral("specialOrderTotalFormatted"),
                                       QStringLiteral("specialOrderCreatedAt")};
    for (const QString &key : textKeys)
        r.nullableString(key);
    nullableInt(r, QStringLiteral("specialOrderItemCount"));
    r.nullableDouble(QStringLiteral("specialOrderTotal"));
    // objectList requires its array, so without this test a seat that has no special order would
    // fail.
    if (r.has(QStringLiteral("specialOrderItems")))
        objectList(r, QStringLiteral("specialOrderItems"));
    nullableBool(r, QStringLiteral("isReadOnly"));
}

} // namespace

Seat Seat::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("Seat"));
    Seat seat;
    seat.id = r.optionalString(QStringLiteral("id"));
    seat.name = r.optionalString(QStringLiteral("name"));
    seat.active = r.optionalBool(QStringLiteral("active"), true);
    seat.section = r.optionalString(QStringLiteral("section"));
    seat.position = nullableInt(r, QStringLiteral("position"));
    seat.x = r.nullableDouble(QStringLiteral("x"));
    seat.y = r.nullableDouble(QStringLiteral("y"));
    seat.shape = r.nullableString(QStringLiteral("shape"));
    seat.size = r.nullableString(QStringLiteral("size"));
    seat.width = r.nullableDouble(QStringLiteral("width"));
    seat.height = r.nullableDouble(QStringLiteral("height"));
    seat.rotation = r.nullableDouble(QStringLiteral("rotation"));
    seat.preOrderId = r.nullableString(QStringLiteral("preOrderId"));
    seat.preOrderStatus = r.nullableString(QStringLiteral("preOrderStatus"));
    seat.preOrderScheduledFor = r.nullableString(QStringLiteral("preOrderScheduledFor"));
    seat.preOrderItemCount = nullableInt(r, QStringLiteral("preOrderItemCount"));
    // An absent key leaves the items unset, while an empty array gives a list that is set but
    // empty. toJson keeps the two apart.
    if (r.has(QStringLiteral("preOrderItems")))
        seat.preOrderItems = objectList(r, QStringLiteral("preOrderItems"));
    seat.preOrderNotes = r.nullableString(QStringLiteral("preOrderNotes"));
    seat.preOrderCustomerId = r.nullableString(QStringLiteral("preOrderCustomerId"));
    seat.preOrderSeatId = r.nullableString(QStringLiteral("preOrderSeatId"));
    seat.preOrderCreatedAt = r.nullableString(QStringLiteral("preOrderCreatedAt"));
    checkSpecialOrderKeys(r);
    return seat;
}

Json Seat::toJson() const {
    Json out = Json::object();
    out["id"] = value(id);
    out["name"] = value(name);
    out["active"] = value(active);
    out["section"] = value(section);
    putIfSet(out, "position", position);
    putIfSet(out, "x", x);
    putIfSet(out, "y", y);
    putIfSet(out, "shape", shape);
    putIfSet(out, "size", size);
    putIfSet(out, "width", width);
    putIfSet(out, "height", height);
    putIfSet(out, "rotation", rotation);
    putIfSet(out, "preOrderId", preOrderId);
    putIfSet(out, "preOrderStatus", preOrderStatus);
    putIfSet(out, "preOrderScheduledFor", preOrderScheduledFor);
    putIfSet(out, "preOrderItemCount", preOrderItemCount);
    if (preOrderItems) {
        // Starts as an array because a default-made Json is null; an empty item list is thus
        // written as [] and not as null.
        Json items = Json::array();
        for (JsonValue item : *preOrderItems)
            items.push_back(item);
        out["preOrderItems"] = std::move(items);
    }
    putIfSet(out, "preOrderNotes", preOrderNotes);
    putIfSet(out, "preOrderCustomerId", preOrderCustomerId);
    putIfSet(out, "preOrderSeatId", preOrderSeatId);
    putIfSet(out, "preOrderCreatedAt", preOrderCreatedAt);
    return out;
}
