#include "core/models/order.h"

#include "core/models/model_json.h"
#include "core/utils/json_reader.h"

OrderItem OrderItem::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("OrderItem"));
    OrderItem item;
    item.productName = r.requireString(QStringLiteral("productName"));
    item.quantity = r.requireInt(QStringLiteral("quantity"));
    item.unitPrice = r.requireDouble(QStringLiteral("unitPrice"));
    item.total = r.requireDouble(QStringLiteral("total"));
    item.tax = r.optionalDouble(QStringLiteral("tax"));
    item.taxRate = r.optionalDouble(QStringLiteral("taxRate"));
    item.notes = r.nullableString(QStringLiteral("notes"));
    return item;
}

Json OrderItem::toJson() const {
    Json j = Json::object();
    j["productName"] = productName.toStdString();
    j["quantity"] = quantity;
    j["unitPrice"] = unitPrice;
    j["total"] = total;
    j["tax"] = tax;
    j["taxRate"] = taxRate;
    if (notes)
        j["notes"] = notes->toStdString();
    return j;
}

Order Order::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("Order"));
    Order o;
    o.id = r.requireString(QStringLiteral("id"));
    o.seatId = r.requireString(QStringLiteral("seatId"));
    r.requireString(QStringLiteral("sectionId")); // checked, not kept
    o.seatName = r.requireString(QStringLiteral("seatName"));
    o.sectionName = r.requireString(QStringLiteral("sectionName"));
    o.invoiceNumber = r.requireString(QStringLiteral("invoiceNumber"));
    o.invoicePrefix = r.requireString(QStringLiteral("invoicePrefix"));
    o.subtotal = r.requireDouble(QStringLiteral("subtotal"));
    o.tax = r.requireDouble(QStringLiteral("tax"));
    o.total = r.requireDouble(QStringLiteral("total"));
    o.tip = r.requireDouble(QStringLiteral("tip"));
    o.isPaid = r.requireBool(QStringLiteral("isPaid"));
    o.isCanceled = r.requireBool(QStringLiteral("isCanceled"));
    r.nullableString(QStringLiteral("cancelReason"));
    o.paymentMethod = r.requireString(QStringLiteral("paymentMethod"));
    o.staffName = r.requireString(QStringLiteral("staffName"));
    o.createdAt = r.requireString(QStringLiteral("createdAt"));
    r.nullableString(QStringLiteral("completedAt"));
    for (JsonValue item : r.requireArray(QStringLiteral("items")))
        o.items.append(OrderItem::fromJson(item));
    return o;
}

QList<Order> Order::listFromReply(JsonValue reply) {
    const JsonReader r(reply, QStringLiteral("Orders"));
    return ModelJson::readList<Order>(r.requireArray(QStringLiteral("orders")));
}

QDateTime Order::createdAtDate() const {
    const QDateTime parsed = QDateTime::fromString(createdAt, Qt::ISODateWithMs);
    if (!parsed.isValid())
        throw DateFormatError(QStringLiteral("Invalid date format: ") + createdAt);
    return parsed.toLocalTime();
}
