#include "features/order/kitchen_slip_printing.h"

#include "core/app_services.h"
#include "core/providers/catalogue_data_provider.h"
#include "core/providers/current_staff_provider.h"
#include "core/providers/slip_inputs.h"
#include "core/services/document_printing.h"
#include "core/services/pos_settings_service.h"
#include "core/services/printer_service.h"
#include "core/services/printing/printer_model.h"
#include "core/utils/clock.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"
#include "features/order/kitchen_send_rules.h"

#include <QDateTime>
#include <vector>

namespace KitchenSlipPrinting {
namespace {
const QString kitchenSlipPrintingComponent = QStringLiteral("OrderScreen");

KitchenSlip stationSlip(AppServices &services, QList<ReceiptItem> items, const SlipContext &context, QString title) {
    return KitchenSlip{std::move(items), context.staffName, context.tableName, services.clock().now().toLocalTime(),
                       std::move(title), context.showTableName};
}

// The STORNO slip of one station, straight to the POS settings' printer of that station.
QCoro::Task<bool> printOnNetworkPrinter(AppServices &services, PrinterInfo printer, QList<ReceiptItem> items,
                                        SlipContext context, QString title) {
    context.showTableName = true;
    const PrinterService service(services.networkPrinting(), printer.ipAddress, printer.port,
                                 printerModelFromStorageValue(printer.model));
    KitchenSlip slip = stationSlip(services, std::move(items), context, std::move(title));
    SlipTarget target = SlipTarget::givenPrinter(service);
    const SlipOutcome outcome = co_await printKitchenSlip(services.printing(), std::move(slip), std::move(target));
    co_return outcome == SlipOutcome::printed;
}

// One slip through the station's printer choice for the station's printer in the POS settings.
// True when that printer has no address (nothing to print); false when no printer was found or
// the print failed.
QCoro::Task<bool> printViaStationChoice(AppServices &services, PrinterInfo printer, QList<ReceiptItem> items,
                                        SlipContext context, QString title) {
    KitchenSlip slip = stationSlip(services, std::move(items), context, std::move(title));
    SlipTarget target = SlipTarget::stationChoice(BackendPrinterValues::fromPrinterInfo(printer));
    const SlipOutcome outcome = co_await printKitchenSlip(services.printing(), std::move(slip), std::move(target));
    co_return outcome == SlipOutcome::printed || outcome == SlipOutcome::noStationPrinter;
}

// The slip of one station of a send; the outcome is filled in by printing it.
StationSlip stationJob(AppServices &services, SlipFailureNotice::Station station, const PrinterInfo &printer,
                       QList<ReceiptItem> items, QList<LocalCartItem> lines, const SlipContext &context) {
    const QString title = station == SlipFailureNotice::Station::kitchen ? KitchenSendRules::kitchenTitle
                                                                         : KitchenSendRules::barTitle;
    return StationSlip{station, stationSlip(services, std::move(items), context, title),
                       BackendPrinterValues::fromPrinterInfo(printer), std::move(lines), SlipOutcome::failed};
}

QCoro::Task<SlipOutcome> printStationJob(AppServices &services, StationSlip job) {
    KitchenSlip slip = job.slip;
    SlipTarget target = SlipTarget::stationChoice(job.printer);
    co_return co_await printKitchenSlip(services.printing(), std::move(slip), std::move(target));
}
} // namespace

bool SlipRun::allPrinted() const { return !broken && failed().isEmpty(); }

QList<StationSlip> SlipRun::failed() const {
    QList<StationSlip> failedSlips;
    for (const StationSlip &station : stations) {
        // A station whose printer record has no address prints nothing, and that is no failure.
        if (!station.printed() && station.outcome != SlipOutcome::noStationPrinter)
            failedSlips.append(station);
    }
    return failedSlips;
}

QList<LocalCartItem> SlipRun::printedOf(const QList<LocalCartItem> &sent) const {
    if (broken)
        return {};
    QList<LocalCartItem> printed = sent;
    for (const StationSlip &station : failed()) {
        for (const LocalCartItem &line : station.lines) {
            printed.removeIf([&line](const LocalCartItem &unit) {
                return unit.productId == line.productId && KitchenSendRules::sameSides(unit, line);
            });
        }
    }
    return printed;
}

QCoro::Task<SlipRun> printKitchenSlips(AppServices &services, POSSettings settings, QList<LocalCartItem> lines,
                                       SlipContext context, bool useExactQuantities) {
    SlipRun run;
    try {
        if (!settings.kitchenPrinter && !settings.barPrinter)
            co_return run;
        const CatalogueDataProvider::Value catalogue = co_await SlipInputs::catalogueOrNone(services.catalogueData());
        const auto units = [useExactQuantities](const LocalCartItem &line) {
            return useExactQuantities ? line.quantity : KitchenSendRules::unprintedUnits(line);
        };
        const KitchenSendRules::StationSlips slips =
            KitchenSendRules::splitByStation(lines, catalogue.get(), units, false);
        const KitchenSendRules::StationLines stationLines =
            KitchenSendRules::linesByStation(lines, catalogue.get(), units);
        if (!slips.kitchen.isEmpty() && settings.kitchenPrinter)
            run.stations.append(stationJob(services, SlipFailureNotice::Station::kitchen, *settings.kitchenPrinter,
                                           slips.kitchen, stationLines.kitchen, context));
        if (!slips.bar.isEmpty() && settings.barPrinter)
            run.stations.append(stationJob(services, SlipFailureNotice::Station::bar, *settings.barPrinter, slips.bar,
                                           stationLines.bar, context));
        // Both stations print at the same time; each await a statement of its own (GCC 12 loses
        // frames awaited inside && or ||).
        std::vector<QCoro::Task<SlipOutcome>> jobs;
        for (const StationSlip &station : std::as_const(run.stations))
            jobs.push_back(printStationJob(services, station));
        for (qsizetype i = 0; i < qsizetype(jobs.size()); ++i) {
            const SlipOutcome outcome = co_await std::move(jobs[i]);
            run.stations[i].outcome = outcome;
        }
        co_return run;
    } catch (...) {
        Log::line(kitchenSlipPrintingComponent, QStringLiteral("❌ Kitchen print error: ") + exceptionText(std::current_exception()));
        run.broken = true;
        co_return run;
    }
}

QCoro::Task<QString> cancellationStaffName(AppServices &services) {
    co_return co_await SlipInputs::staffNameOr(services.currentStaff(), QStringLiteral("POS User"));
}

QCoro::Task<bool> printCombinedCancellation(AppServices &services, QString branchId, QList<LocalCartItem> cancelled,
                                            SlipContext context) {
    if (cancelled.isEmpty())
        co_return true;
    try {
        const POSSettings settings = co_await services.posSettingsService().loadSettings(branchId);
        const CatalogueDataProvider::Value catalogue = co_await SlipInputs::catalogueOrNone(services.catalogueData());
        context.staffName = co_await cancellationStaffName(services);
        const KitchenSendRules::StationSlips slips = KitchenSendRules::splitByStation(
            cancelled, catalogue.get(), [](const LocalCartItem &line) { return line.quantity; }, true);
        bool allPrinted = true;
        if (!slips.kitchen.isEmpty() && settings.kitchenPrinter)
            allPrinted = co_await printOnNetworkPrinter(services, *settings.kitchenPrinter, slips.kitchen, context,
                                                        KitchenSendRules::kitchenCancellationTitle);
        if (!slips.bar.isEmpty() && settings.barPrinter) {
            const bool printed = co_await printOnNetworkPrinter(services, *settings.barPrinter, slips.bar, context,
                                                                KitchenSendRules::barCancellationTitle);
            allPrinted = printed && allPrinted;
        }
        co_return allPrinted;
    } catch (...) {
        Log::line(kitchenSlipPrintingComponent, QStringLiteral("❌ Cancellation print error: ") + exceptionText(std::current_exception()));
        co_return false;
    }
}

QCoro::Task<> printFullCancellation(AppServices &services, QString branchId, QList<LocalCartItem> lines,
                                    SlipContext context) {
    try {
        const POSSettings settings = co_await services.posSettingsService().loadSettings(branchId);
        const CatalogueDataProvider::Value catalogue = co_await SlipInputs::catalogueOrNone(services.catalogueData());
        context.staffName = co_await cancellationStaffName(services);
        const KitchenSendRules::StationSlips slips = KitchenSendRules::splitByStation(
            lines, catalogue.get(), [](const LocalCartItem &line) { return line.printedUnits(); }, true);
        const std::optional<PrinterInfo> kitchenTarget = settings.kitchenPrinter ? settings.kitchenPrinter : settings.barPrinter;
        const std::optional<PrinterInfo> barTarget = settings.barPrinter ? settings.barPrinter : settings.kitchenPrinter;
        if (!slips.kitchen.isEmpty() && kitchenTarget)
            co_await printViaStationChoice(services, *kitchenTarget, slips.kitchen, context,
                                           KitchenSendRules::kitchenCancellationTitle);
        if (!slips.bar.isEmpty() && barTarget)
            co_await printViaStationChoice(services, *barTarget, slips.bar, context,
                                           KitchenSendRules::barCancellationTitle);
    } catch (...) {
        Log::line(kitchenSlipPrintingComponent, QStringLiteral("❌ Full cancellation print error: ") + exceptionText(std::current_exception()));
    }
}

} // namespace KitchenSlipPrinting
