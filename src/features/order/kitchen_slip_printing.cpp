/*
 * Prints the station slips of a send and of cancellations, and tells the caller how it went. Cart
 * lines become StationSlips lines, with a function choosing the units of each, and are sorted by
 * one shared routing. A send hands all its slips over together and gathers the answers in a
 * SlipRun, whose queries say what failed and what counts as printed; the two cancellations compose
 * their slips and print them one after another. Exceptions while printing are logged here and
 * reach the caller as a broken run, as false, or not at all.
 */
#include "features/order/kitchen_slip_printing.h"

#include "core/app_services.h"
#include "core/providers/catalogue_data_provider.h"
#include "core/providers/current_staff_provider.h"
#include "core/providers/slip_inputs.h"
#include "core/utils/clock.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"
#include "features/order/kitchen_send_rules.h"

#include <functional>

namespace KitchenSlipPrinting {
namespace {
const QString kitchenSlipPrintingComponent = QStringLiteral("OrderScreen");

// The order screen's sends put exactly 20 % on the bar, every other rate on the kitchen.
constexpr SlipStation::Routing orderScreenRouting = SlipStation::Routing::barAtTwentyPercent;

// `units` of each line as a slip shows them (0 or fewer: on no slip).
QList<StationSlips::Line> slipLines(const QList<LocalCartItem> &lines, const std::function<int(const LocalCartItem &)> &units) {
    QList<StationSlips::Line> slipLines;
    // A line with no units still gets an entry, so entry i is always line i. printKitchenSlips
    // needs this to lead a station's result back to the cart lines.
    for (const LocalCartItem &line : lines)
        slipLines.append(StationSlips::Line{line.productId, line.tax, KitchenSendRules::slipItem(line, units(line))});
    return slipLines;
}

QList<StationSlips::Slip> cancellationSlips(AppServices &services, const QList<LocalCartItem> &lines,
                                            const CatalogueData *catalogue, const StationSlips::Header &header,
                                            const std::function<int(const LocalCartItem &)> &units) {
    // The clock is read once for the whole composition, so the slips of both stations are given
    // the same time.
    return StationSlips::compose(slipLines(lines, units), catalogue, header, StationSlips::Sorting{orderScreenRouting, true},
                                 StationSlips::Kind::cancellation, services.clock().now());
}

// The combined STORNO slip of one station, where the rule sends it for the POS settings' printer
// of that station.
QCoro::Task<bool> printCombinedOn(AppServices &services, PrinterInfo printer, KitchenSlip slip) {
    // Printer and slip are taken by value, so they live in the coroutine while it waits for the
    // printer.
    SlipTarget target = SlipTarget::of(SlipPrinterRule::SlipRoad::combinedCancellation,
                                       BackendPrinterValues::fromPrinterInfo(printer));
    const PrintOutput job(services.printing());
    const SlipOutcome outcome = co_await printKitchenSlip(job, std::move(slip), std::move(target));
    // Only a certain print is a success; maybePrinted gives false as well.
    co_return outcome == SlipOutcome::printed;
}

// One slip of a full cancellation, a job of its output, where the rule sends it for the given
// printer of the POS settings.
QCoro::Task<> printFullOn(PrintOutput output, PrinterInfo printer, KitchenSlip slip) {
    SlipTarget target = SlipTarget::of(SlipPrinterRule::SlipRoad::fullCancellation,
                                       BackendPrinterValues::fromPrinterInfo(printer));
    // Each slip is a job of the one output its caller made, unlike the combined slip, which makes
    // an output of its own. The outcome is not passed on.
    const PrintOutput job = output.job();
    co_await printKitchenSlip(job, std::move(slip), std::move(target));
}
} // namespace

// A run without stations, as when no printer is set, counts as all printed: nothing was left to
// fail.
bool SlipRun::allPrinted() const { return !broken && failed().isEmpty() && maybePrinted().isEmpty(); }

QList<StationSlip> SlipRun::failed() const {
    QList<StationSlip> failedSlips;
    for (const StationSlip &station : stations) {
        if (station.failed())
            failedSlips.append(station);
    }
    return failedSlips;
}

QList<StationSlip> SlipRun::maybePrinted() const {
    QList<StationSlip> held;
    for (const StationSlip &station : stations) {
        if (station.outcome == SlipOutcome::maybePrinted)
            held.append(station);
    }
    return held;
}

// Works by taking away: it starts from everything sent and removes what a failed slip carried. A
// line that was on no slip therefore counts as printed.
QList<LocalCartItem> SlipRun::printedOf(const QList<LocalCartItem> &sent) const {
    // After an exception it is not known what printed, so nothing is counted.
    if (broken)
        return {};
    QList<LocalCartItem> printed = sent;
    for (const StationSlip &station : failed()) {
        for (const LocalCartItem &line : station.carried) {
            // Matches by product and sides, as markPrinted does, and not by row or units. Of two
            // sent lines that differ only in their note, both go when one of them was on a failed
            // slip.
            printed.removeIf([&line](const LocalCartItem &unit) {
                return unit.productId == line.productId && KitchenSendRules::sameSides(unit, line);
            });
        }
    }
    return printed;
}

// Prints the slips of a send and returns one entry per station result. Settings, lines and header
// come by value because the coroutine outlives the call that starts it.
QCoro::Task<SlipRun> printKitchenSlips(AppServices &services, POSSettings settings, QList<LocalCartItem> lines,
                                       StationSlips::Header header, bool useExactQuantities) {
    SlipRun run;
    try {
        // Without either printer the run ends before the catalogue is asked for, with no stations
        // and not broken.
        if (!settings.kitchenPrinter && !settings.barPrinter)
            co_return run;
        // Kept in a local until printing is over, since catalogue.get() passes on only a bare
        // pointer.
        const CatalogueDataProvider::Value catalogue = co_await SlipInputs::catalogueOrNone(services.catalogueData());
        // Each line as the slip carries it: just its units, none printed.
        QList<LocalCartItem> carried;
        // A line of 5 with 3 printed carries 2 units, or all 5 with useExactQuantities.
        for (const LocalCartItem &line : std::as_const(lines))
            carried.append(line.copyWith(useExactQuantities ? line.quantity : KitchenSendRules::unprintedUnits(line), 0));
        // Built as a separate list, because it is moved into the print call while carried is still
        // needed for the results.
        QList<StationSlips::Line> printedLines =
            slipLines(carried, [](const LocalCartItem &line) { return line.quantity; });
        // Named, not built inside the co_await: GCC 12 destroys such temporaries twice.
        const PrintOutput output(services.printing());
        QCoro::Task<QList<StationSlips::StationResult>> printing =
            StationSlips::printOrderSlips(output, std::move(settings), std::move(printedLines),
                                          catalogue.get(), std::move(header), orderScreenRouting,
                                          StationSlips::StationOrder::sideBySide);
        const QList<StationSlips::StationResult> results = co_await std::move(printing);
        for (const StationSlips::StationResult &result : results) {
            // Assigned, not a braced aggregate: GCC 12 destroys the temporary of one built in a
            // coroutine twice.
            StationSlip station;
            // Fills only the part that comes from StationResult; carried is added below.
            static_cast<StationSlips::StationResult &>(station) = result;
            // The result names its lines by position in the list that was printed, which has the
            // order of carried: positions 0 and 2 lead to carried[0] and carried[2].
            for (const qsizetype line : result.lines)
                station.carried.append(carried[line]);
            run.stations.append(station);
        }
        co_return run;
    } catch (...) {
        Log::line(kitchenSlipPrintingComponent, QStringLiteral("❌ Kitchen print error: ") + exceptionText(std::current_exception()));
        // Marks the whole run, so printedOf reports nothing as printed even if some stations were
        // already entered.
        run.broken = true;
        co_return run;
    }
}

// Prints the full quantity of each cancelled line, whatever its printed mark says. True means that
// no slip with a printer fell short.
QCoro::Task<bool> printCombinedCancellation(AppServices &services, QString branchId, QList<LocalCartItem> cancelled,
                                            StationSlips::Header header) {
    // Nothing cancelled is a success, without reading settings or catalogue.
    if (cancelled.isEmpty())
        co_return true;
    try {
        const SlipInputs::Values inputs = co_await SlipInputs::read(services.posSettingsService(), services.currentStaff(),
                                                                    branchId, unknownStaffName);
        const CatalogueDataProvider::Value catalogue = co_await SlipInputs::catalogueOrNone(services.catalogueData());
        header.staffName = inputs.staffName;
        // Set for the combined slip only; the full cancellation leaves the caller's choice in the
        // header.
        header.showTableName = true;
        const QList<StationSlips::Slip> slips = cancellationSlips(
            services, cancelled, catalogue.get(), header, [](const LocalCartItem &line) { return line.quantity; });
        bool allPrinted = true;
        for (const StationSlips::Slip &slip : slips) {
            const std::optional<PrinterInfo> &printer =
                slip.station == StationSlips::Station::kitchen ? inputs.settings.kitchenPrinter : inputs.settings.barPrinter;
            // A station without a printer is left out and does not count as a failure; the other
            // station's printer does not step in here.
            if (!printer)
                continue;
            QCoro::Task<bool> job = printCombinedOn(services, *printer, slip.slip);
            const bool printed = co_await std::move(job);
            // The job has already been awaited, so a failure does not keep later slips from
            // printing. Kitchen failed and bar printed gives false.
            allPrinted = printed && allPrinted;
        }
        co_return allPrinted;
    } catch (...) {
        Log::line(kitchenSlipPrintingComponent, QStringLiteral("❌ Cancellation print error: ") + exceptionText(std::current_exception()));
        // An exception gives false even if an earlier slip of the loop has come out.
        co_return false;
    }
}

// Cancels what the stations have on paper: a line of 4 with 3 printed appears with 3 units, and
// one with none printed is on no slip. The caller gets no result, so a failure shows only in the
// log or in what the print call itself reports.
QCoro::Task<> printFullCancellation(AppServices &services, QString branchId, QList<LocalCartItem> lines,
                                    StationSlips::Header header) {
    try {
        const SlipInputs::Values inputs = co_await SlipInputs::read(services.posSettingsService(), services.currentStaff(),
                                                                    branchId, unknownStaffName);
        const CatalogueDataProvider::Value catalogue = co_await SlipInputs::catalogueOrNone(services.catalogueData());
        header.staffName = inputs.staffName;
        const QList<StationSlips::Slip> slips = cancellationSlips(
            services, lines, catalogue.get(), header, [](const LocalCartItem &line) { return line.printedUnits(); });
        const POSSettings &settings = inputs.settings;
        // Each station falls back on the other's printer: with only a kitchen printer set, the bar
        // slip goes there too. A target is missing only when neither is set.
        const std::optional<PrinterInfo> kitchenTarget = settings.kitchenPrinter ? settings.kitchenPrinter : settings.barPrinter;
        const std::optional<PrinterInfo> barTarget = settings.barPrinter ? settings.barPrinter : settings.kitchenPrinter;
        // One output serves all slips of the cancellation, and each slip takes its own job from
        // it.
        const PrintOutput output(services.printing());
        for (const StationSlips::Slip &slip : slips) {
            const std::optional<PrinterInfo> &target = slip.station == StationSlips::Station::kitchen ? kitchenTarget : barTarget;
            if (!target)
                continue;
            QCoro::Task<> job = printFullOn(output, *target, slip.slip);
            // Awaited inside the loop, so the next slip starts only when this one is done.
            co_await std::move(job);
        }
    } catch (...) {
        Log::line(kitchenSlipPrintingComponent, QStringLiteral("❌ Full cancellation print error: ") + exceptionText(std::current_exception()));
    }
}

} // namespace KitchenSlipPrinting
