/*
 * Reads the backend's answer about who is at a seat and separates the other devices from the
 * asking one. The response reads its own keys and passes each entry of "clients" to
 * SeatPresenceClient::fromJson, whose isMe flag is what otherClients later filters by.
 */
#include "core/models/seat_presence.h"

#include "core/models/model_json.h"

using namespace ModelJson;

SeatPresenceClient SeatPresenceClient::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("SeatPresenceClient"));
    SeatPresenceClient client;
    client.clientId = r.requireString(QStringLiteral("clientId"));
    r.requireString(QStringLiteral("staffId")); // must be there, though nothing uses it
    client.staffName = r.requireString(QStringLiteral("staffName"));
    // An entry without the flag counts as another device and so appears in otherClients.
    client.isMe = r.optionalBool(QStringLiteral("isMe"), false);
    return client;
}

// Returns a new list in the reply's order; it is empty when the asking client is alone.
QList<SeatPresenceClient> SeatPresenceResponse::otherClients() const {
    QList<SeatPresenceClient> others;
    for (const SeatPresenceClient &c : clients) {
        if (!c.isMe)
            others.append(c);
    }
    return others;
}

SeatPresenceResponse SeatPresenceResponse::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("SeatPresenceResponse"));
    SeatPresenceResponse response;
    response.seatId = r.requireString(QStringLiteral("seatId"));
    requireInt(r, QStringLiteral("clientCount")); // must be there, though nothing uses it
    response.clients = readList<SeatPresenceClient>(r.requireArray(QStringLiteral("clients")));
    response.shouldPoll = r.requireBool(QStringLiteral("shouldPoll"));
    return response;
}
