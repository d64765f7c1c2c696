#pragma once

#include <QCoroTask>
#include <QString>

class PlainHttpClient;

// Clock-in and clock-out of a staff member's working time on the backend. Holds no data: every
// request goes to the server address of that moment, so after a change of server the time clock
// talks to the new one. Only status 200 counts as success; any other reply fails with the
// backend's "error" text, or "Failed to clock in" / "Failed to clock out" without a status code.
class TimeTrackingService {
public:
    static inline const QString clockInPath = QStringLiteral("/api/pos/time-tracking/clock-in");
    static inline const QString clockOutPath = QStringLiteral("/api/pos/time-tracking/clock-out");

    explicit TimeTrackingService(PlainHttpClient &http) : _http(http) {}

    // Starts a time entry; answers its id.
    QCoro::Task<QString> clockIn(QString branchId, QString staffId);
    QCoro::Task<> clockOut(QString timeEntryId, int breakMinutes);

private:
    PlainHttpClient &_http;
};
