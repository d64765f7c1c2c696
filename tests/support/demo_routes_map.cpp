// Demo backend: the map data of a branch, built from the live state (so carts saved, sent or
// moved through the cart routes show on the map and the kitchen monitor), and the kitchen
// monitor's completion of a cart.
#include "demo_ids.h"
#include "demo_routes.h"
#include "fake_backend.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUrl>

namespace {

// Gives a copy, empty when the key is missing or holds no array. A caller that changes the list
// must insert it into the state again.
QJsonArray stateList(FakeBackend &backend, const QString &key) { return backend.state().value(key).toArray(); }

// The backend's branch record in the map data's shape.
QJsonObject branchRecord(const QJsonObject &state, const QJsonObject &stored) {
    const QJsonObject address = demoBranchAddress(state, stored);
    // Flags missing in the stored record get defaults: the branch counts as default, and neither
    // as storage nor as kiosk. The stored key "isKiosk" goes out as "isKioskMode".
    return QJsonObject{{QStringLiteral("id"), stored.value(QStringLiteral("id"))},
                       {QStringLiteral("name"), stored.value(QStringLiteral("name"))},
                       {QStringLiteral("address"), address.value(QStringLiteral("address")).toString()},
                       {QStringLiteral("zip"), address.value(QStringLiteral("zip")).toString()},
                       {QStringLiteral("city"), address.value(QStringLiteral("city")).toString()},
                       {QStringLiteral("isDefault"), stored.value(QStringLiteral("isDefault")).toBool(true)},
                       {QStringLiteral("isStorage"), stored.value(QStringLiteral("isStorage")).toBool(false)},
                       {QStringLiteral("isKioskMode"), stored.value(QStringLiteral("isKiosk")).toBool(false)}};
}

// Narrows the state down step by step: the branch selects its sections, the sections select the
// seats, and the seats help to select the carts. The blocks depend on this order, because each one
// fills the id list that a later one reads.
FakeResponse mapData(FakeBackend &backend, const FakeRequest &request) {
    // Full decoding turns an encoded slash (%2F) back into "/" before the key is taken from the
    // id.
    const QString branchId = request.query.queryItemValue(QStringLiteral("branchId"), QUrl::FullyDecoded);
    if (branchId.isEmpty())
        return FakeResponse::error(400, QStringLiteral("branchId fehlt"));
    // Branch ids are compared by their demoIdKey form on both sides, not as raw text.
    const QString branchKey = demoIdKey(branchId);

    QJsonObject branch;
    for (const QJsonValue &stored : stateList(backend, QStringLiteral("branches"))) {
        if (demoIdKey(stored[QStringLiteral("id")].toString()) == branchKey)
            branch = branchRecord(backend.state(), stored.toObject());
    }
    // branchRecord always sets its keys, so an empty object here means that no stored branch
    // matched.
    if (branch.isEmpty())
        return FakeResponse::error(404, QStringLiteral("Standort nicht gefunden"));

    QJsonArray sections;
    QStringList sectionIds;
    for (const QJsonValue &section : stateList(backend, QStringLiteral("sections"))) {
        if (demoIdKey(section[QStringLiteral("branch")].toString()) == branchKey) {
            sections.append(section);
            // Kept as raw text, since a seat names its section by exactly this id. Seat ids below
            // are kept as keys instead, because carts are matched to them through demoIdKey.
            sectionIds.append(section[QStringLiteral("id")].toString());
        }
    }
    QJsonArray seats;
    QStringList seatKeys;
    for (const QJsonValue &seat : stateList(backend, QStringLiteral("seats"))) {
        if (sectionIds.contains(seat[QStringLiteral("section")].toString())) {
            seats.append(seat);
            seatKeys.append(demoIdKey(seat[QStringLiteral("id")].toString()));
        }
    }
    QJsonArray carts;
    for (const QJsonValue &cart : stateList(backend, QStringLiteral("carts"))) {
        const QJsonValue cartBranch = cart[QStringLiteral("branchId")];
        // A cart's own branchId decides when it is a string. Only a cart without one is placed
        // through its seat, which must then be among the seats collected above.
        const bool inBranch = cartBranch.isString() ? demoIdKey(cartBranch.toString()) == branchKey
                                                    : seatKeys.contains(demoIdKey(cart[QStringLiteral("seatId")].toString()));
        // Only the status "completed" hides a cart. Completion by the kitchen sets a separate flag
        // and leaves the status alone, so such a cart stays in the map data.
        if (inBranch && cart[QStringLiteral("status")].toString() != QStringLiteral("completed"))
            carts.append(cart);
    }
    QJsonArray staff;
    for (const QJsonValue &member : stateList(backend, QStringLiteral("staff"))) {
        // Staff are cut down to id and names; other fields of the stored record do not go out.
        if (demoIdKey(member[QStringLiteral("branch")].toString()) == branchKey)
            staff.append(QJsonObject{{QStringLiteral("id"), member[QStringLiteral("id")]},
                                     {QStringLiteral("firstName"), member[QStringLiteral("firstName")]},
                                     {QStringLiteral("lastName"), member[QStringLiteral("lastName")]}});
    }
    return FakeResponse::json(QJsonObject{{QStringLiteral("branch"), branch},
                                          {QStringLiteral("sections"), sections},
                                          {QStringLiteral("seats"), seats},
                                          {QStringLiteral("carts"), carts},
                                          {QStringLiteral("staff"), staff},
                                          {QStringLiteral("floorPlanLines"), stateList(backend, QStringLiteral("floorPlanLines"))}});
}

// The kitchen has made everything of the cart: every line counts as accepted in full.
FakeResponse completeCart(FakeBackend &backend, const FakeRequest &request) {
    const QString cartId = request.jsonObject().value(QStringLiteral("cartId")).toString();
    // This is a copy, as are the cart, its items and each line taken from it below. A change
    // reaches the state only because each level is put back into the next: line into items, items
    // into cart, cart into carts, carts into state.
    QJsonArray carts = stateList(backend, QStringLiteral("carts"));
    for (int i = 0; i < carts.size(); ++i) {
        QJsonObject cart = carts.at(i).toObject();
        if (cart.value(QStringLiteral("id")).toString() != cartId)
            continue;
        QJsonArray items = cart.value(QStringLiteral("items")).toArray();
        for (int j = 0; j < items.size(); ++j) {
            QJsonObject line = items.at(j).toObject();
            // A line with quantity 3 gets acceptedQuantity 3, whatever was accepted before. A line
            // without a quantity gets 0.
            line.insert(QStringLiteral("acceptedQuantity"), line.value(QStringLiteral("quantity")).toInt());
            items.replace(j, line);
        }
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        cart.insert(QStringLiteral("items"), items);
        cart.insert(QStringLiteral("isCompletedByKitchen"), true);
        cart.insert(QStringLiteral("completedByKitchenAt"), now);
        carts.replace(i, cart);
        backend.state().insert(QStringLiteral("carts"), carts);
        return FakeResponse::json(QJsonObject{{QStringLiteral("success"), true}});
    }
    // Reached only when no cart has the id; nothing has been written to the state by then.
    return FakeResponse::error(404, QStringLiteral("Warenkorb nicht gefunden"));
}

} // namespace

// The handlers hold a reference to the backend and read its state at each request, so the backend
// must outlive them.
void installMapRoutes(FakeBackend &backend) {
    backend.route("GET", QStringLiteral("/api/pos/map-data"),
                  [&backend](const FakeRequest &request) { return mapData(backend, request); });
    backend.route("POST", QStringLiteral("/api/pos/monitor/complete"),
                  [&backend](const FakeRequest &request) { return completeCart(backend, request); });
}
