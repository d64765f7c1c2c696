/*
 * Remembers when each printer last worked and last failed, and derives from it whether to try a
 * job and how long to wait for it. Both questions only read the records and compare their age with
 * the rules; marking a result writes them. A printer without a record is tried with the default
 * limit.
 */
#include "core/services/printer_availability_cache.h"

size_t qHash(const PrinterEndpoint &endpoint, size_t seed) {
    // The -1 only feeds the hash; equality still compares the optional port itself.
    return qHashMulti(seed, endpoint.host, endpoint.port.value_or(-1));
}

PrinterAvailabilityCache::PrinterAvailabilityCache(const Clock &clock, PrinterAvailabilityRules rules)
    : _clock(clock), _rules(rules) {}

std::chrono::milliseconds PrinterAvailabilityCache::ageOf(const QDateTime &stamp) const {
    return std::chrono::milliseconds(stamp.msecsTo(_clock.now()));
}

bool PrinterAvailabilityCache::shouldAttemptPrint(const PrinterEndpoint &printer) const {
    const auto record = _records.constFind(printer);
    if (record == _records.cend() || !record->lastFailure)
        return true;
    // With the default 20 s, a failure exactly 20,000 ms old still refuses the job, and 20,001 ms
    // lets it through.
    return ageOf(*record->lastFailure) > _rules.failureWindow;
}

std::chrono::milliseconds PrinterAvailabilityCache::effectiveTimeout(const PrinterEndpoint &printer) const {
    const auto record = _records.constFind(printer);
    if (record == _records.cend() || !record->lastSuccess)
        return _rules.defaultTimeout;
    return ageOf(*record->lastSuccess) < _rules.recentSuccessWindow ? _rules.recentTimeout
                                                                    : _rules.defaultTimeout;
}

void PrinterAvailabilityCache::markAvailability(const PrinterEndpoint &printer, bool success) {
    // Creates an empty record at the printer's first result.
    PrinterAvailability &record = _records[printer];
    if (success)
        record.lastSuccess = _clock.now();
    else
        record.lastFailure = _clock.now();
}

void PrinterAvailabilityCache::forgetFailures() {
    for (PrinterAvailability &record : _records)
        record.lastFailure.reset();
}
