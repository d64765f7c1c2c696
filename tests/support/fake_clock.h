#pragma once

#include "core/utils/clock.h"

// A clock that stands still until a test moves it.
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 14), QTime(12, 0)))
        : _now(std::move(start)) {}
    QDateTime now() const override { return _now; }
    void set(const QDateTime &time) { _now = time; }
    void advanceSeconds(qint64 seconds) { _now = _now.addSecs(seconds); }
    void advanceMs(qint64 ms) { _now = _now.addMSecs(ms); }

private:
    QDateTime _now;
};
