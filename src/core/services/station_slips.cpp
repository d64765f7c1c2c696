#include "core/services/station_slips.h"

#include "core/services/printing_context.h"
#include "core/utils/clock.h"

#include <QScopeGuard>
#include <vector>

namespace StationSlips {
namespace {

BackendPrinterValues stationPrinter(const POSSettings &settings, Station station) {
    const std::optional<PrinterInfo> &printer = station == Station::kitchen ? settings.kitchenPrinter : settings.barPrinter;
    return printer ? BackendPrinterValues::fromPrinterInfo(*printer) : BackendPrinterValues{};
}

// The station's slip as one job of the output; the job names its printer and why it did not print.
// Its hand-over ends with it at the latest, whatever way it ends (printed elsewhere, refused, no
// printer, a failure thrown): the bar's slip waits for it.
QCoro::Task<SlipOutcome> printStation(PrintOutput job, StationResult station) {
    const auto handOverEnds = qScopeGuard([job] { job.endHandOver(); });
    KitchenSlip slip = std::move(station.slip);
    SlipTarget target = SlipTarget::of(SlipPrinterRule::SlipRoad::orderScreen, std::move(station.printer));
    QCoro::Task<SlipOutcome> printing = printKitchenSlip(job, std::move(slip), std::move(target));
    co_return co_await std::move(printing);
}

void noteStationJob(StationResult &result, SlipOutcome outcome, const PrintOutput &job) {
    result.outcome = outcome;
    result.printerName = job.printer();
    if (outcome != SlipOutcome::printed)
        result.reason = job.verdict().reason;
}

} // namespace

QString title(Station station, Kind kind) {
    if (kind == Kind::cancellation)
        return station == Station::kitchen ? QStringLiteral("*** STORNO KÜCHE ***") : QStringLiteral("*** STORNO THEKE ***");
    return station == Station::kitchen ? QStringLiteral("KÜCHE") : QStringLiteral("THEKE");
}

QString tableName(const std::optional<QString> &seatName, const QString &routeSeatId) {
    return seatName ? *seatName : QStringLiteral("Tisch ") + routeSeatId;
}

QList<Slip> compose(const QList<Line> &lines, const CatalogueData *catalogue, const Header &header, Sorting sorting,
                    Kind kind, const QDateTime &now) {
    const QDateTime time = now.toLocalTime();
    Slip kitchen{Station::kitchen,
                 KitchenSlip{{}, header.staffName, header.tableName, time, title(Station::kitchen, kind), header.showTableName},
                 {}};
    Slip bar{Station::bar,
             KitchenSlip{{}, header.staffName, header.tableName, time, title(Station::bar, kind), header.showTableName},
             {}};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line &line = lines[i];
        if (line.item.quantity <= 0)
            continue;
        const Product *product = SlipStation::productOf(catalogue, line.productId);
        if (!sorting.withDeposits && SlipStation::isDepositArticle(product))
            continue;
        Slip &slip = SlipStation::stationOf(SlipStation::sortingRate(product, line.tax), sorting.routing) == Station::kitchen
                         ? kitchen
                         : bar;
        slip.slip.items.append(line.item);
        slip.lines.append(i);
    }
    QList<Slip> slips;
    for (Slip *slip : {&kitchen, &bar}) {
        if (!slip->slip.items.isEmpty())
            slips.append(std::move(*slip));
    }
    return slips;
}

QCoro::Task<QList<StationResult>> printOrderSlips(PrintOutput output, POSSettings settings, QList<Line> lines,
                                                  const CatalogueData *catalogue, Header header,
                                                  SlipStation::Routing routing, StationOrder order) {
    QList<StationResult> results;
    const QList<Slip> slips =
        compose(lines, catalogue, header, Sorting{routing, false}, Kind::order, output.printing().clock().now());
    for (const Slip &slip : slips) {
        // Member by member, not a braced aggregate: GCC 12 destroys the temporary of one built
        // in a coroutine twice.
        StationResult result;
        result.station = slip.station;
        result.slip = slip.slip;
        result.printer = stationPrinter(settings, slip.station);
        result.lines = slip.lines;
        results.append(std::move(result));
    }
    // Each station a job of the output, with a note of its own, all made before the first prints:
    // the output is past its hand-over once each of them is.
    std::vector<PrintOutput> stationJobs;
    for (qsizetype i = 0; i < results.size(); ++i)
        stationJobs.push_back(output.job());
    // Each await a statement of its own (GCC 12 loses frames awaited inside && or ||).
    std::vector<QCoro::Task<SlipOutcome>> jobs;
    for (qsizetype i = 0; i < results.size(); ++i) {
        jobs.push_back(printStation(stationJobs[i], results[i]));
        // The kitchen's slip first: the bar's starts once the kitchen's is past its hand-over
        // (handed to the spooler, which then follows both side by side, or printed elsewhere).
        if (order == StationOrder::kitchenThenBar) {
            QCoro::Task<> handing = stationJobs[i].handedOver();
            co_await std::move(handing);
        }
    }
    for (qsizetype i = 0; i < qsizetype(jobs.size()); ++i) {
        const SlipOutcome outcome = co_await std::move(jobs[i]);
        noteStationJob(results[i], outcome, stationJobs[i]);
    }
    co_return results;
}

} // namespace StationSlips
