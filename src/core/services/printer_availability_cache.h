#pragma once

#include "core/utils/clock.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <chrono>
#include <optional>

struct PrinterAvailabilityRules {
    // After a failed job, jobs to the same address give up at once for this long, so a printer
    // that is off does not make every slip wait for its time-out.
    std::chrono::milliseconds failureWindow = std::chrono::seconds(20);
    // A printer that printed this recently is known to be there: connect with the short limit.
    std::chrono::milliseconds recentSuccessWindow = std::chrono::minutes(10);
    std::chrono::milliseconds recentTimeout = std::chrono::seconds(2);
    std::chrono::milliseconds defaultTimeout = std::chrono::seconds(8);
};

// What the network printer jobs remember of each printer address for the whole run: when a job
// to it last succeeded and last failed. The key is the address exactly as configured (no port),
// so printers sharing an address share a record, over TCP and ePOS-Print alike. Never persisted.
class PrinterAvailabilityCache {
public:
    explicit PrinterAvailabilityCache(const Clock &clock, PrinterAvailabilityRules rules = {});

    // False while the address's last failure lies within the failure window (its end included).
    // Only the failure counts: a later success does not end the window.
    bool shouldAttemptPrint(const QString &address) const;
    // The short limit within the recent-success window (its end excluded), else the default.
    std::chrono::milliseconds effectiveTimeout(const QString &address) const;
    // Stamps now as the last success or failure; the other stamp keeps its value.
    void markAvailability(const QString &address, bool success);

    const PrinterAvailabilityRules &rules() const { return _rules; }

private:
    struct PrinterAvailability {
        std::optional<QDateTime> lastSuccess;
        std::optional<QDateTime> lastFailure;
    };
    // Now minus the stamp. A clock set back gives a negative age, which counts as recent.
    std::chrono::milliseconds ageOf(const QDateTime &stamp) const;

    const Clock &_clock;
    PrinterAvailabilityRules _rules;
    QHash<QString, PrinterAvailability> _records;
};
