#pragma once

#include "core/utils/clock.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <chrono>
#include <optional>

// One printer as the availability cache tells printers apart: its host and TCP port. ePOS-Print
// always goes to the printer's HTTPS port, so there the host alone names the printer.
struct PrinterEndpoint {
    QString host;
    std::optional<int> port; // none: ePOS-Print

    static PrinterEndpoint tcp(QString host, int port) { return {std::move(host), port}; }
    static PrinterEndpoint eposPrint(QString host) { return {std::move(host), std::nullopt}; }
    bool operator==(const PrinterEndpoint &) const = default;
};
size_t qHash(const PrinterEndpoint &endpoint, size_t seed = 0);

struct PrinterAvailabilityRules {
    // After a failed job, jobs to the same address give up at once for this long, so a printer
    // that is off does not make every slip wait for its time-out.
    std::chrono::milliseconds failureWindow = std::chrono::seconds(20);
    // A printer that printed this recently is known to be there: connect with the short limit.
    std::chrono::milliseconds recentSuccessWindow = std::chrono::minutes(10);
    std::chrono::milliseconds recentTimeout = std::chrono::seconds(2);
    std::chrono::milliseconds defaultTimeout = std::chrono::seconds(8);
};

// What the network printer jobs remember of each printer for the whole run: when a job to it last
// succeeded and last failed. The key is the host exactly as configured and the port: a print
// server with one address and a port per printer (kitchen, bar, receipt) serves each printer on
// its own, so one printer that is off never makes the others' jobs give up. Never persisted.
class PrinterAvailabilityCache {
public:
    explicit PrinterAvailabilityCache(const Clock &clock, PrinterAvailabilityRules rules = {});

    // False while the printer's last failure lies within the failure window (its end included).
    // Only the failure counts: a later success does not end the window.
    bool shouldAttemptPrint(const PrinterEndpoint &printer) const;
    // The short limit within the recent-success window (its end excluded), else the default.
    std::chrono::milliseconds effectiveTimeout(const PrinterEndpoint &printer) const;
    // Stamps now as the last success or failure; the other stamp keeps its value.
    void markAvailability(const PrinterEndpoint &printer, bool success);
    // Ends every failure window (staff ask to print again now); the success stamps stay.
    void forgetFailures();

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
    QHash<PrinterEndpoint, PrinterAvailability> _records;
};
