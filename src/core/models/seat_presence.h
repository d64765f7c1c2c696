#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QString>

// A device present at a seat.
struct SeatPresenceClient {
    QString clientId;
    QString staffName;
    bool isMe = false; // the entry of the asking client

    static SeatPresenceClient fromJson(JsonValue json);
};

// The backend's answer to a presence registration.
struct SeatPresenceResponse {
    QString seatId;
    QList<SeatPresenceClient> clients;
    bool shouldPoll = false; // poll the seat's cart for changes made elsewhere

    QList<SeatPresenceClient> otherClients() const;

    static SeatPresenceResponse fromJson(JsonValue json);
};
