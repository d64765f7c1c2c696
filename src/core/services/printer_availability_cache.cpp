#include "core/services/printer_availability_cache.h"

PrinterAvailabilityCache::PrinterAvailabilityCache(const Clock &clock, PrinterAvailabilityRules rules)
    : _clock(clock), _rules(rules) {}

std::chrono::milliseconds PrinterAvailabilityCache::ageOf(const QDateTime &stamp) const {
    return std::chrono::milliseconds(stamp.msecsTo(_clock.now()));
}

bool PrinterAvailabilityCache::shouldAttemptPrint(const QString &address) const {
    const auto record = _records.constFind(address);
    if (record == _records.cend() || !record->lastFailure)
        return true;
    return ageOf(*record->lastFailure) > _rules.failureWindow;
}

std::chrono::milliseconds PrinterAvailabilityCache::effectiveTimeout(const QString &address) const {
    const auto record = _records.constFind(address);
    if (record == _records.cend() || !record->lastSuccess)
        return _rules.defaultTimeout;
    return ageOf(*record->lastSuccess) < _rules.recentSuccessWindow ? _rules.recentTimeout
                                                                    : _rules.defaultTimeout;
}

void PrinterAvailabilityCache::markAvailability(const QString &address, bool success) {
    PrinterAvailability &record = _records[address];
    if (success)
        record.lastSuccess = _clock.now();
    else
        record.lastFailure = _clock.now();
}
