/*
 * Keeps track of which clients have a seat open and tells each of them whether it needs to poll
 * that seat's cart. A POST reads the seat's live entries, replaces the caller's own with a freshly
 * stamped one, stores the list and answers with everybody on it; a DELETE takes the caller out.
 * Both share the state object that maps a seat id to its entries, reading it through livePresence
 * and writing it through storePresence. No timer runs: lapsed entries are dropped when the next
 * request for the same seat comes in.
 */
#include "demo_ids.h"
#include "demo_routes.h"

#include "fake_backend.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

namespace {

const QString presenceKey = QStringLiteral("seatPresence");
constexpr qint64 lapseMs = 15000; // the app renews every 3 seconds

// The seat's entries without those that lapsed.
QJsonArray livePresence(FakeBackend &backend, const QString &seatId) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QJsonArray live;
    for (const QJsonValue &entry : backend.state().value(presenceKey).toObject().value(seatId).toArray()) {
        // An entry 14999 ms old is kept, one of 15000 ms is dropped. With a renewal every 3
        // seconds a client can miss four in a row and still count as present. An entry without a
        // time reads as 0 and lapses at once.
        if (now - qint64(entry.toObject().value(QStringLiteral("seenAtMs")).toDouble()) < lapseMs)
            live.append(entry);
    }
    // This is a filtered copy; the state keeps the lapsed entries until the caller stores the
    // result.
    return live;
}

// Both ids are brought to the same form by demoIdKey before they are compared. No match gives an
// empty object, which the callers test with isEmpty().
QJsonObject findByIdKey(const QJsonArray &list, const QString &id) {
    for (const QJsonValue &entry : list) {
        if (demoIdKey(entry[QStringLiteral("id")].toString()) == demoIdKey(id))
            return entry.toObject();
    }
    return {};
}

// With "tablesTakeQrOrders" (the demo's data), a guest may add lines to a table's cart through
// the QR page at any moment: a screen there polls even when it is alone. Sections of pre-orders,
// customers and special bookings and kiosk branches take no QR orders.
bool takesQrOrders(const QJsonObject &state, const QString &seatId) {
    // Without the flag only a second client makes a screen poll, so tests that leave it out see no
    // polling for a lone device.
    if (!state.value(QStringLiteral("tablesTakeQrOrders")).toBool())
        return false;
    // The lookup goes from seat to section to branch, and a gap anywhere along the way means no QR
    // orders.
    const QJsonObject seat = findByIdKey(state.value(QStringLiteral("seats")).toArray(), seatId);
    const QString sectionId = seat.value(QStringLiteral("section")).toString();
    if (seat.isEmpty() || sectionId.contains(QStringLiteral("-bookings")))
        return false;
    const QJsonObject section = findByIdKey(state.value(QStringLiteral("sections")).toArray(), sectionId);
    if (section.isEmpty())
        return false;
    const QJsonObject branch =
        findByIdKey(state.value(QStringLiteral("branches")).toArray(), section.value(QStringLiteral("branch")).toString());
    // A branch that says nothing about being a kiosk counts as an ordinary one.
    return !branch.isEmpty() && !branch.value(QStringLiteral("isKiosk")).toBool();
}

void storePresence(FakeBackend &backend, const QString &seatId, const QJsonArray &entries) {
    QJsonObject all = backend.state().value(presenceKey).toObject();
    // A seat nobody has open loses its key, so the state does not collect empty lists.
    if (entries.isEmpty())
        all.remove(seatId);
    else
        all.insert(seatId, entries);
    backend.state().insert(presenceKey, all);
}

} // namespace

void installSeatPresenceRoutes(FakeBackend &backend) {
    const QString path = QStringLiteral("/api/pos/seat-presence");

    backend.route("POST", path, [&backend](const FakeRequest &request) {
        const QJsonObject body = request.jsonObject();
        const QString seatId = body.value(QStringLiteral("seatId")).toString();
        const QString clientId = body.value(QStringLiteral("clientId")).toString();
        if (seatId.isEmpty() || clientId.isEmpty())
            return FakeResponse::error(400, QStringLiteral("seatId und clientId sind nötig"));

        QJsonArray entries = livePresence(backend, seatId);
        // Runs from the end because removeAt shifts the later entries down; going forward would
        // skip the one after a removed entry.
        for (int i = int(entries.size()) - 1; i >= 0; --i) {
            if (entries.at(i).toObject().value(QStringLiteral("clientId")).toString() == clientId)
                entries.removeAt(i);
        }
        // The renewed entry goes to the end of the list with a new time, and the staff fields are
        // taken from this request, so a change of staff on the device shows up with the next
        // renewal.
        entries.append(QJsonObject{{QStringLiteral("clientId"), clientId},
                                   {QStringLiteral("staffId"), body.value(QStringLiteral("staffId")).toString()},
                                   {QStringLiteral("staffName"), body.value(QStringLiteral("staffName")).toString()},
                                   {QStringLiteral("seenAtMs"), double(QDateTime::currentMSecsSinceEpoch())}});
        storePresence(backend, seatId, entries);

        QJsonArray clients;
        // The internal time stays out of the reply. The caller was added just above, so the list
        // has at least one client, and a count above 1 means somebody else is there.
        for (const QJsonValue &value : entries) {
            const QJsonObject entry = value.toObject();
            clients.append(QJsonObject{
                {QStringLiteral("clientId"), entry.value(QStringLiteral("clientId"))},
                {QStringLiteral("staffId"), entry.value(QStringLiteral("staffId"))},
                {QStringLiteral("staffName"), entry.value(QStringLiteral("staffName"))},
                {QStringLiteral("isMe"), entry.value(QStringLiteral("clientId")).toString() == clientId}});
        }
        // Poll while somebody else may change the cart: another device, or a guest's QR order.
        const bool shouldPoll = clients.size() > 1 || takesQrOrders(backend.state(), seatId);
        return FakeResponse::json(QJsonObject{{QStringLiteral("seatId"), seatId},
                                              {QStringLiteral("clientCount"), int(clients.size())},
                                              {QStringLiteral("clients"), clients},
                                              {QStringLiteral("shouldPoll"), shouldPoll}});
    });

    backend.route("DELETE", path, [&backend](const FakeRequest &request) {
        const QString seatId = request.query.queryItemValue(QStringLiteral("seatId"), QUrl::FullyDecoded);
        const QString clientId = request.query.queryItemValue(QStringLiteral("clientId"), QUrl::FullyDecoded);
        // Leaving a seat twice, or one never opened, also succeeds. Storing the list afterwards
        // clears the seat's lapsed entries even if the caller was not on it.
        QJsonArray entries = livePresence(backend, seatId);
        for (int i = int(entries.size()) - 1; i >= 0; --i) {
            if (entries.at(i).toObject().value(QStringLiteral("clientId")).toString() == clientId)
                entries.removeAt(i);
        }
        storePresence(backend, seatId, entries);
        return FakeResponse::json(QJsonObject{{QStringLiteral("success"), true}});
    });
}
