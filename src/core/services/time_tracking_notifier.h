#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <chrono>
#include <optional>

class Clock;
class TimeTrackingService;

// The device's time clock for the whole run: the open time entry, when it began and whether a
// request runs. It belongs to the app, not to a staff member: logging out or switching user or
// branch leaves it as it is, and a restart begins not clocked in. Memory only.
class TimeTrackingNotifier : public QObject {
    Q_OBJECT
public:
    TimeTrackingNotifier(TimeTrackingService &service, const Clock &clock, QObject *parent = nullptr);

    bool isClockedIn() const { return _clockedIn; }
    bool isLoading() const { return _loading; }
    std::optional<QString> timeEntryId() const { return _timeEntryId; }
    std::optional<QDateTime> clockInTime() const { return _clockInTime; }

    // From the clock-in to now; none while not clocked in.
    std::optional<std::chrono::seconds> workDuration() const;
    // "HH:MM" of workDuration(), "00:00" without one.
    QString formattedDuration() const;
    static QString formatDuration(std::optional<std::chrono::seconds> duration);

    // Never fail: an error is written to the console and the state stays as it was. Neither
    // refuses a call while another runs; the caller looks at isLoading().
    QCoro::Task<> clockIn(QString branchId, QString staffId);
    // Without an open entry this only notifies.
    QCoro::Task<> clockOut(int breakMinutes);

signals:
    void changed();

private:
    void setLoading(bool loading);

    TimeTrackingService &_service;
    const Clock &_clock;
    std::optional<QString> _timeEntryId;
    std::optional<QDateTime> _clockInTime;
    bool _clockedIn = false;
    bool _loading = false;
};
