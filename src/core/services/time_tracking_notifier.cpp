/*
 * Holds the one open time entry in memory and changes it only once the backend has answered:
 * clockIn sets id, start time and flag together, clockOut clears all three together. Both raise
 * the loading flag first and lower it last, and each of those steps emits changed(), so listeners
 * hear of a new state only when it is complete. A failure goes to the log and leaves the three
 * fields alone. Durations are worked out on request from the clock.
 */
#include "core/services/time_tracking_notifier.h"

#include "core/services/time_tracking_service.h"
#include "core/utils/clock.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"

#include <QPointer>
#include <algorithm>

namespace {
const QString timeTrackingNotifierComponent = QStringLiteral("TimeTrackingNotifier");
}

TimeTrackingNotifier::TimeTrackingNotifier(TimeTrackingService &service, const Clock &clock, QObject *parent)
    : QObject(parent), _service(service), _clock(clock) {}

// Can be negative after the clock was set back; only formatDuration() cuts that to zero.
std::optional<std::chrono::seconds> TimeTrackingNotifier::workDuration() const {
    if (!_clockInTime)
        return std::nullopt;
    return std::chrono::seconds(_clockInTime->secsTo(_clock.now()));
}

QString TimeTrackingNotifier::formattedDuration() const { return formatDuration(workDuration()); }

QString TimeTrackingNotifier::formatDuration(std::optional<std::chrono::seconds> duration) {
    if (!duration)
        return QStringLiteral("00:00");
    // Whole hours are not wrapped at 24; seconds are cut, not rounded. A device clock set back
    // below the clock-in shows no time rather than a negative one.
    const qint64 totalMinutes = std::max<qint64>(duration->count(), 0) / 60;
    // Two digits are a minimum width: 3725 s are 62 minutes and give "01:02", 100 hours give
    // "100:00".
    return QStringLiteral("%1:%2")
        .arg(totalMinutes / 60, 2, 10, QLatin1Char('0'))
        .arg(totalMinutes % 60, 2, 10, QLatin1Char('0'));
}

// Emits even when the flag keeps its value; the final call is also what announces the new entry
// fields.
void TimeTrackingNotifier::setLoading(bool loading) {
    _loading = loading;
    emit changed();
}

QCoro::Task<> TimeTrackingNotifier::clockIn(QString branchId, QString staffId) {
    setLoading(true);
    QPointer<TimeTrackingNotifier> self(this);
    try {
        const QString id = co_await _service.clockIn(branchId, staffId);
        // The notifier may be deleted while the request runs, so no member is touched before this
        // check.
        if (!self)
            co_return;
        _timeEntryId = id;
        // The device's time when the reply arrived, not a time from the server.
        _clockInTime = _clock.now();
        _clockedIn = true;
        Log::line(timeTrackingNotifierComponent, QStringLiteral("✅ Clocked in at ") +
                                 _clockInTime->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    } catch (...) {
        Log::line(timeTrackingNotifierComponent, QStringLiteral("❌ Clock in error: ") + exceptionText(std::current_exception()));
    }
    if (self)
        setLoading(false);
}

QCoro::Task<> TimeTrackingNotifier::clockOut(int breakMinutes) {
    if (!_timeEntryId) {
        emit changed();
        co_return;
    }
    setLoading(true);
    QPointer<TimeTrackingNotifier> self(this);
    try {
        co_await _service.clockOut(*_timeEntryId, breakMinutes);
        if (!self)
            co_return;
        // Logged before the resets below, as without a start time the duration would read "00:00".
        Log::line(timeTrackingNotifierComponent, QStringLiteral("✅ Clocked out. Duration: ") + formattedDuration());
        _timeEntryId.reset();
        _clockInTime.reset();
        _clockedIn = false;
    } catch (...) {
        Log::line(timeTrackingNotifierComponent, QStringLiteral("❌ Clock out error: ") + exceptionText(std::current_exception()));
    }
    if (self)
        setLoading(false);
}
