/*
 * Reads orders with their items and payment splits from the backend's JSON. Order::fromJson is
 * strict and fails on the first bad value, while listFromReply catches that per element, so one
 * bad order ends up in the unreadable list with a name and the error text and the others are kept.
 * The creation time stays text until createdAtDate parses it.
 */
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
    // Left out when unset, unlike tax and taxRate, which are written even when 0.
    if (notes)
        j["notes"] = notes->toStdString();
    return j;
}

OrderPaymentSplit OrderPaymentSplit::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("OrderPaymentSplit"));
    OrderPaymentSplit split;
    split.paymentMethod = r.requireString(QStringLiteral("paymentMethod"));
    split.amount = r.requireDouble(QStringLiteral("amount"));
    return split;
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
    // The result is dropped on purpose: the call only makes a value of the wrong type fail the
    // order. The same goes for completedAt below.
    r.nullableString(QStringLiteral("cancelReason"));
    o.paymentMethod = r.requireString(QStringLiteral("paymentMethod"));
    o.staffName = r.requireString(QStringLiteral("staffName"));
    // Only checked to be a string; a malformed date does not show until createdAtDate is called.
    o.createdAt = r.requireString(QStringLiteral("createdAt"));
    r.nullableString(QStringLiteral("completedAt"));
    // A bad item or split fails the whole order, so no order is kept with part of its lines.
    for (JsonValue item : r.requireArray(QStringLiteral("items")))
        o.items.append(OrderItem::fromJson(item));
    for (JsonValue split : r.optionalArray(QStringLiteral("paymentSplits")))
        o.paymentSplits.append(OrderPaymentSplit::fromJson(split));
    return o;
}

namespace {

QString orderTextMember(JsonValue order, const char *key) {
    // Works without a JsonReader because it runs on elements that have just failed to read: a
    // non-object or a member that is not a string gives an empty text instead of another error.
    const JsonValue value = order.is_object() ? order.member(QLatin1String(key)) : JsonValue();
    return value.is_string() ? value.toQString() : QString();
}

// What names an order staff can look for: its invoice number, else its id, else its place.
QString unreadableOrderName(JsonValue order, qsizetype position) {
    const QString number = orderTextMember(order, "invoiceNumber");
    // Prefix "A-" and number "17" give "A-17"; a missing prefix gives just "17".
    if (!number.isEmpty())
        return orderTextMember(order, "invoicePrefix") + number;
    const QString id = orderTextMember(order, "id");
    if (!id.isEmpty())
        return id;
    // The position counts from 0, the shown number from 1: the third element has position 2 and
    // becomes "Eintrag 3".
    return QStringLiteral("Eintrag %1").arg(position + 1);
}

} // namespace

OrderListRead Order::listFromReply(JsonValue reply) {
    const JsonReader r(reply, QStringLiteral("Orders"));
    // Outside the try below, so a reply without an "orders" array fails as a whole.
    const JsonValue list = r.requireArray(QStringLiteral("orders"));
    OrderListRead read;
    read.orders.reserve(qsizetype(list.size()));
    qsizetype position = 0;
    for (JsonValue element : list) {
        try {
            // fromJson finishes before append runs, so a failed element leaves nothing behind in
            // orders.
            read.orders.append(Order::fromJson(element));
        } catch (const std::exception &error) {
            read.unreadable.append({unreadableOrderName(element, position), QString::fromUtf8(error.what())});
        }
        // Counts failed elements too, so the position matches the place in the reply and not the
        // index in read.orders.
        ++position;
    }
    return read;
}

QDateTime Order::createdAtDate() const {
    const QDateTime parsed = QDateTime::fromString(createdAt, Qt::ISODateWithMs);
    if (!parsed.isValid())
        throw DateFormatError(QStringLiteral("Invalid date format: ") + createdAt);
    // A text with a zone is shifted to the machine's own: 12:00 with "Z" becomes 13:00 at UTC+1.
    return parsed.toLocalTime();
}
