// Demo backend only: a guest orders through the QR code at a demo table, as the business's guest
// ordering page would, so the table map's QR notice and slip can be tried out. The real backend
// has no such request.
#include "demo_ids.h"
#include "demo_routes.h"

#include "fake_backend.h"

#include <QDateTime>
#include <QJsonArray>

namespace {

const QString cartsKey = QStringLiteral("carts");

// Compares the given field through demoIdKey on both sides and returns a copy of the first match,
// which stays valid when the state changes later. An empty object means nothing was found.
QJsonObject findIn(const QJsonArray &list, const QString &key, const QString &wanted) {
    for (const QJsonValue &entry : list) {
        if (demoIdKey(entry[key].toString()) == demoIdKey(wanted))
            return entry.toObject();
    }
    return {};
}

// Later than every change the cart routes made before (they keep the same clock).
QString nextTimestamp(FakeBackend &backend) {
    const QString clockKey = QStringLiteral("cartClockMs");
    qint64 ms = QDateTime::currentMSecsSinceEpoch();
    const qint64 last = qint64(backend.state().value(clockKey).toDouble());
    // Two orders within the same millisecond, or a system clock set back, still get rising times:
    // a stored 7000 against a clock of 6990 gives 7001.
    if (ms <= last)
        ms = last + 1;
    backend.state().insert(clockKey, double(ms));
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

QString newCartId(FakeBackend &backend, const QJsonArray &carts) {
    // Counting starts after 1000, so the first id tried is "cart-1001". Numbers already taken by a
    // cart in the list are skipped, and the last one used is stored so the next call goes on from
    // there.
    int next = backend.state().value(QStringLiteral("cartSequence")).toInt(1000);
    QString id;
    do {
        id = QStringLiteral("cart-%1").arg(++next);
    } while (!findIn(carts, QStringLiteral("id"), id).isEmpty());
    backend.state().insert(QStringLiteral("cartSequence"), next);
    return id;
}

FakeResponse placeQrOrder(FakeBackend &backend, const FakeRequest &request) {
    const QJsonObject body = request.jsonObject();
    // Each field has a default, so an empty body orders one "p-cola" at "/seat/t4". The defaults
    // only step in for missing values or ones of the wrong type; an unknown id that was sent gives
    // 404.
    const QString seatId = body.value(QStringLiteral("seatId")).toString(QStringLiteral("/seat/t4"));
    const QString productId = body.value(QStringLiteral("productId")).toString(QStringLiteral("p-cola"));
    const int quantity = body.value(QStringLiteral("quantity")).toInt(1);
    // The limit applies to this order alone; repeated orders can raise a line above 99.
    if (quantity < 1 || quantity > 99)
        return FakeResponse::error(400, QStringLiteral("Menge 1 bis 99"));

    // A reference to the live state, so changes made through the backend further down are visible
    // in it. The arrays and objects taken from it are copies.
    const QJsonObject &state = backend.state();
    const QJsonObject seat = findIn(state.value(QStringLiteral("seats")).toArray(), QStringLiteral("id"), seatId);
    if (seat.isEmpty())
        return FakeResponse::error(404, QStringLiteral("Tisch nicht gefunden"));
    const QJsonObject product = findIn(
        state.value(QStringLiteral("catalog")).toObject().value(QStringLiteral("products")).toArray(),
        QStringLiteral("id"), productId);
    if (product.isEmpty())
        return FakeResponse::error(404, QStringLiteral("Produkt nicht gefunden"));
    const QJsonObject section = findIn(state.value(QStringLiteral("sections")).toArray(), QStringLiteral("id"),
                                       seat.value(QStringLiteral("section")).toString());

    QJsonArray carts = state.value(cartsKey).toArray();
    // Taken only after all checks, so a refused order does not move the shared clock.
    const QString now = nextTimestamp(backend);
    int index = -1;
    // The last cart of the seat that is not completed takes the order. It may be one the staff
    // opened, in which case guest and staff lines share it.
    for (int i = 0; i < carts.size(); ++i) {
        const QJsonObject cart = carts.at(i).toObject();
        if (demoIdKey(cart.value(QStringLiteral("seatId")).toString()) == demoIdKey(seatId) &&
            cart.value(QStringLiteral("status")).toString() != QStringLiteral("completed"))
            index = i;
    }
    if (index < 0) {
        // The id is picked against the carts already in the list, and the seat is stored in the
        // "/seat/" form however the request spelled it. The branch comes from the seat's section.
        carts.append(QJsonObject{{QStringLiteral("id"), newCartId(backend, carts)},
                                 {QStringLiteral("seatId"), QStringLiteral("/seat/") + demoIdKey(seatId)},
                                 {QStringLiteral("branchId"), section.value(QStringLiteral("branch"))},
                                 {QStringLiteral("items"), QJsonArray()},
                                 {QStringLiteral("status"), QStringLiteral("active")},
                                 {QStringLiteral("createdAt"), now},
                                 {QStringLiteral("updatedAt"), now}});
        index = int(carts.size()) - 1;
    }
    // Read after a new cart was appended, so "before" is then the empty cart and the recorded
    // change covers just this order.
    const QJsonObject before = carts.at(index).toObject();
    QJsonObject cart = before;
    QJsonArray items = cart.value(QStringLiteral("items")).toArray();
    bool raised = false;
    // An order is added to an existing line only if that line also came through QR, has the same
    // product and has no sides; staff lines are left alone. The printed quantity is not touched: a
    // line of 2 with 2 printed becomes 5 with 2 printed after an order of 3. The loop ends at the
    // first such line.
    for (int i = 0; i < items.size() && !raised; ++i) {
        QJsonObject line = items.at(i).toObject();
        if (line.value(QStringLiteral("orderedViaQR")).toBool() &&
            line.value(QStringLiteral("productId")).toString() == productId &&
            line.value(QStringLiteral("sides")).toArray().isEmpty()) {
            line.insert(QStringLiteral("quantity"), line.value(QStringLiteral("quantity")).toInt() + quantity);
            items.replace(i, line);
            raised = true;
        }
    }
    // Name, price and tax are copied from the catalog at this moment, so a later catalog change
    // does not alter the line.
    if (!raised)
        items.append(QJsonObject{{QStringLiteral("productId"), productId},
                                 {QStringLiteral("productName"), product.value(QStringLiteral("name"))},
                                 {QStringLiteral("quantity"), quantity},
                                 {QStringLiteral("price"), product.value(QStringLiteral("price"))},
                                 {QStringLiteral("tax"), product.value(QStringLiteral("tax"))},
                                 {QStringLiteral("orderedViaQR"), true},
                                 {QStringLiteral("printedQuantity"), 0},
                                 {QStringLiteral("addedAt"), now}});
    cart.insert(QStringLiteral("items"), items);
    cart.insert(QStringLiteral("updatedAt"), now);
    carts.replace(index, cart);
    // The cart list is a copy until this insert. It is stored before the change is recorded from
    // the old and new versions of the cart.
    backend.state().insert(cartsKey, carts);
    recordBonierCartChange(backend.state(), before, cart, QString());
    // The quantity is what this order added, not the total of a raised line.
    return FakeResponse::json(QJsonObject{{QStringLiteral("success"), true},
                                          {QStringLiteral("cartId"), cart.value(QStringLiteral("id"))},
                                          {QStringLiteral("seatName"), seat.value(QStringLiteral("name"))},
                                          {QStringLiteral("productName"), product.value(QStringLiteral("name"))},
                                          {QStringLiteral("quantity"), quantity}});
}

} // namespace

// The handler keeps a reference to the backend, which therefore has to live as long as its routes.
void installQrOrderDemoRoutes(FakeBackend &backend) {
    backend.route("POST", QStringLiteral("/api/demo/qr-order"),
                  [&backend](const FakeRequest &request) { return placeQrOrder(backend, request); });
}
