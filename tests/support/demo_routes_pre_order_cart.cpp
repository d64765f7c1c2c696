// Demo backend: the pre-orders of the map's pre-order section and their load into a cart.
// The fixture's seats ("mapPreOrderSeats") join the branch's seats when the routes are installed,
// their times moved by as much as the demo moved its open carts, so their due times lie around
// the demo's "now" (tests keep the fixture times). POST /api/pos/pre-orders/load-to-cart copies
// a pre-order's items into the cart of its table seat or customer once; a second load of the same
// pre-order adds nothing (state "preOrderCartLoads").
#include "demo_ids.h"
#include "demo_routes.h"
#include "fake_backend.h"

#include <QDateTime>
#include <QJsonArray>

namespace {

const QString seatPrefix = QStringLiteral("/seat/");
const QString customerPrefix = QStringLiteral("/customer/");
const QString loadsKey = QStringLiteral("preOrderCartLoads");

// Anything that is not a string with a readable ISO time comes back unchanged, so null or free
// text in the fixture survives. A moved time is always written in UTC, whatever offset it had
// before.
QJsonValue movedTime(const QJsonValue &value, qint64 seconds) {
    const QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!value.isString() || !time.isValid())
        return value;
    return time.addSecs(seconds).toUTC().toString(Qt::ISODateWithMs);
}

// The fixture's seats, moved along with the open carts, join the map's seats.
void addPreOrderSeats(QJsonObject &state) {
    const QDateTime fixtureNow = QDateTime::fromString(state.value(QStringLiteral("mapPreOrdersNow")).toString(), Qt::ISODateWithMs);
    const QDateTime cartsNow = QDateTime::fromString(state.value(QStringLiteral("demoCartsNow")).toString(), Qt::ISODateWithMs);
    // With a fixture "now" of 12:00 and carts moved to 15:30 the shift is 12600 seconds, and a
    // pre-order for 12:20 lands at 15:50. If either time is missing or unreadable the shift is 0
    // and the seats keep their fixture times.
    const qint64 shift = fixtureNow.isValid() && cartsNow.isValid() ? fixtureNow.secsTo(cartsNow) : 0;
    QJsonArray seats = state.value(QStringLiteral("seats")).toArray();
    for (const QJsonValue &value : state.value(QStringLiteral("mapPreOrderSeats")).toArray()) {
        QJsonObject seat = value.toObject();
        for (const QString &key : {QStringLiteral("preOrderScheduledFor"), QStringLiteral("preOrderCreatedAt")}) {
            // Only fields the seat already has are moved, so a pre-order without a time stays
            // without one.
            if (seat.contains(key))
                seat.insert(key, movedTime(seat.value(key), shift));
        }
        seats.append(seat);
    }
    state.insert(QStringLiteral("seats"), seats);
    // Without this, installing the routes again on the same state would append the same seats a
    // second time.
    state.remove(QStringLiteral("mapPreOrderSeats")); // added once
}

// Every change gets a later timestamp than the one before (the cart routes' clock).
QString nextTimestamp(QJsonObject &state) {
    const QString clockKey = QStringLiteral("cartClockMs");
    // If the stored value is 5000 and the system clock shows 5000 or less, the result is 5001, so
    // two changes within one millisecond still differ. The value is kept as a double, which holds
    // millisecond times exactly.
    qint64 ms = QDateTime::currentMSecsSinceEpoch();
    const qint64 last = qint64(state.value(clockKey).toDouble());
    if (ms <= last)
        ms = last + 1;
    state.insert(clockKey, double(ms));
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// The seat whose cart takes the pre-order: its table, else its customer's seat.
QString targetSeat(const QJsonObject &seat) {
    // The table wins when both are set. Customer "42" and customer "/customer/42" both lead to
    // "/seat/customer-42". An empty result means the pre-order has neither, and loadToCart refuses
    // it.
    const QString table = seat.value(QStringLiteral("preOrderSeatId")).toString();
    if (!table.isEmpty())
        return seatPrefix + demoSeatKey(table);
    QString customer = seat.value(QStringLiteral("preOrderCustomerId")).toString();
    if (customer.isEmpty())
        return {};
    if (customer.startsWith(customerPrefix))
        customer = customer.mid(customerPrefix.size());
    return seatPrefix + QStringLiteral("customer-") + customer;
}

// A pre-order item as a cart line.
QJsonObject cartLine(const QJsonObject &item, const QString &staffId, const QString &now) {
    // The line starts with nothing printed, whatever the pre-order's own slips did. A missing or
    // non-integer quantity becomes 1, and a missing price or tax becomes 0.
    QJsonObject line{{QStringLiteral("productId"), item.value(QStringLiteral("productId"))},
                     {QStringLiteral("productName"), item.value(QStringLiteral("productName"))},
                     {QStringLiteral("quantity"), item.value(QStringLiteral("quantity")).toInt(1)},
                     {QStringLiteral("price"), item.value(QStringLiteral("price")).toDouble()},
                     {QStringLiteral("tax"), item.value(QStringLiteral("tax")).toDouble()},
                     {QStringLiteral("printedQuantity"), 0},
                     {QStringLiteral("addedAt"), now}};
    // The staff id comes from the cart, not from the request. A cart that loadToCart has just
    // created has none, so its lines go without this field.
    if (!staffId.isEmpty())
        line.insert(QStringLiteral("addedByStaffId"), staffId);
    QJsonArray sides;
    for (const QJsonValue &side : item.value(QStringLiteral("sides")).toArray())
        sides.append(QJsonObject{{QStringLiteral("id"), side[QStringLiteral("id")]},
                                 {QStringLiteral("name"), side[QStringLiteral("name")]},
                                 {QStringLiteral("price"), side[QStringLiteral("price")].toDouble()}});
    // A line without sides has no "sides" field at all, rather than an empty array.
    if (!sides.isEmpty())
        line.insert(QStringLiteral("sides"), sides);
    return line;
}

// All refusals come before the first change to the state, so a failed load leaves no timestamp,
// cart or load entry behind. After that the order is: find or create the cart, append the lines,
// store the carts, record the change, and remember the load.
FakeResponse loadToCart(FakeBackend &backend, const FakeRequest &request) {
    QJsonObject &state = backend.state();
    const QJsonObject body = request.jsonObject();
    const QString preOrderId = body.value(QStringLiteral("preOrderId")).toString();
    const QJsonValue branchId = body.value(QStringLiteral("branchId"));
    if (preOrderId.isEmpty() || !branchId.isString())
        return FakeResponse::error(400, QStringLiteral("preOrderId und branchId sind erforderlich"));
    QJsonObject preOrder;
    // The pre-order is read from the seats that addPreOrderSeats merged in. The loop does not stop
    // at a match, so if several seats carry the same pre-order id, the last one is used.
    for (const QJsonValue &seat : state.value(QStringLiteral("seats")).toArray()) {
        if (seat[QStringLiteral("preOrderId")].toString() == preOrderId)
            preOrder = seat.toObject();
    }
    if (preOrder.isEmpty())
        return FakeResponse::error(404, QStringLiteral("Vorbestellung nicht gefunden"));
    // Worked out before the check for an earlier load, because that reply names the seat too.
    const QString target = targetSeat(preOrder);
    if (target.isEmpty())
        return FakeResponse::error(400, QStringLiteral("Vorbestellung ohne Tisch und Kunde"));

    QJsonArray loads = state.value(loadsKey).toArray();
    // The repeated load still reports success, with 0 items and without a cartId. It takes no new
    // timestamp and does not touch the cart, even if the lines have since been removed from it.
    if (loads.contains(preOrderId)) // copied before: the cart has its items already
        return FakeResponse::json(QJsonObject{{"success", true}, {"itemsAdded", 0}, {"seatId", target}});

    const QString now = nextTimestamp(state);
    QJsonArray carts = state.value(QStringLiteral("carts")).toArray();
    int index = -1;
    // Both sides go through demoSeatKey, so the comparison does not depend on how the cart spells
    // its seat. Completed carts are passed over, which means a seat whose last cart is closed gets
    // a new one. With several open carts the last in the list is taken.
    for (int i = 0; i < carts.size(); ++i) {
        const QJsonObject cart = carts.at(i).toObject();
        if (demoSeatKey(cart.value(QStringLiteral("seatId")).toString()) == demoSeatKey(target) &&
            cart.value(QStringLiteral("status")).toString() != QLatin1String("completed"))
            index = i;
    }
    QJsonObject before;
    if (index < 0) {
        // These carts have their own counter, which starts at 1, so the first one is "cart-vo-1".
        const int sequence = state.value(QStringLiteral("preOrderCartSequence")).toInt(0) + 1;
        state.insert(QStringLiteral("preOrderCartSequence"), sequence);
        before = QJsonObject{{QStringLiteral("id"), QStringLiteral("cart-vo-%1").arg(sequence)},
                             {QStringLiteral("seatId"), target},
                             {QStringLiteral("branchId"), branchId},
                             {QStringLiteral("items"), QJsonArray()},
                             {QStringLiteral("status"), QStringLiteral("active")},
                             {QStringLiteral("createdAt"), now},
                             {QStringLiteral("updatedAt"), now}};
        // The new cart is appended while still empty, so that "before" shows a cart without lines
        // and the index is valid for the replace below.
        carts.append(before);
        index = int(carts.size() - 1);
    } else {
        before = carts.at(index).toObject();
    }
    // A copy, so "before" keeps the old lines and the two versions can be handed to
    // recordBonierCartChange side by side.
    QJsonObject cart = before;
    QJsonArray lines = cart.value(QStringLiteral("items")).toArray();
    const QJsonArray items = preOrder.value(QStringLiteral("preOrderItems")).toArray();
    for (const QJsonValue &item : items)
        lines.append(cartLine(item.toObject(), cart.value(QStringLiteral("staffId")).toString(), now));
    cart.insert(QStringLiteral("items"), lines);
    cart.insert(QStringLiteral("updatedAt"), now);
    carts.replace(index, cart);
    // The list was a copy up to here; this makes the new lines visible in the state.
    state.insert(QStringLiteral("carts"), carts);
    recordBonierCartChange(state, before, cart, QString());
    // Remembered even when the pre-order had no items, so such a load also counts as done and
    // later ones take the early reply.
    loads.append(preOrderId);
    state.insert(loadsKey, loads);
    return FakeResponse::json(QJsonObject{{"success", true},
                                          {"itemsAdded", int(items.size())},
                                          {"seatId", target},
                                          {"cartId", cart.value(QStringLiteral("id"))}});
}

} // namespace

// The seats are merged right here and not on the first request, so the fixture's seats and
// "demoCartsNow" have to be in the state before this call. Otherwise no seats are added, or they
// are added unmoved.
void installPreOrderCartRoutes(FakeBackend &backend) {
    addPreOrderSeats(backend.state());
    backend.route("POST", QStringLiteral("/api/pos/pre-orders/load-to-cart"),
                  [&backend](const FakeRequest &request) { return loadToCart(backend, request); });
}
