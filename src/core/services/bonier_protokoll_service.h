#pragma once

#include "core/models/bonier_entry.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class ApiClient;

// Reads a seat's order-entry log from the backend. Read-only: nothing here writes log entries.
class BonierProtokollService {
public:
    explicit BonierProtokollService(ApiClient &api) : _api(api) {}

    // The seat's entries in the reply's order. Seat and branch id go out as the caller has them.
    // Any failure (transport, status, shape, one unreadable entry) is logged and raised unchanged.
    QCoro::Task<QList<BonierEntry>> getEntriesForSeat(QString seatId, bool activeOnly, QString branchId,
                                                     bool sinceLastClosing);

private:
    ApiClient &_api;
};
