#pragma once

#include "core/models/seat_presence.h"

#include <QCoroTask>
#include <QString>

class ApiClient;

// Tells the backend that this running app is present at a seat, and withdraws it. Every request
// carries the client id of the run. Failures go to the caller unlogged.
class SeatPresenceService {
public:
    explicit SeatPresenceService(ApiClient &api) : _api(api) {}

    // Fails with "Failed to register presence: <status>" for a success status other than 200.
    QCoro::Task<SeatPresenceResponse> registerPresence(QString seatId, QString staffId, QString staffName);
    QCoro::Task<> leavePresence(QString seatId);

    // A random UUID (version 4) made on first use and kept until the process ends; never stored,
    // so a restarted app is a new client.
    static QString clientId();

private:
    ApiClient &_api;
};
