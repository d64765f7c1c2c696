/*
 * Prints a kitchen or bar slip on one printer and reports the result as a SlipOutcome.
 * printKitchenSlip uses a printer the caller gives at once; otherwise it reads the device's
 * printer settings and lets SlipPrinterRule pick a destination from them and the slip's road. One
 * helper coroutine serves each way of printing, and each notes the printer on the job or leaves
 * that to routePrintJob's side. Since the printing context can go away during an await, it is
 * watched through a QPointer where it is used again afterwards.
 */
#include "core/services/document_printing.h"

#include "core/services/printer_selection_service.h"
#include "core/services/printing_context.h"
#include "core/services/slip_printer_rule.h"
#include "core/services/sunmi_printer_service.h"
#include "core/services/usb_printer_service.h"

#include <QPointer>

namespace {

// The verdict counts only for a false result: it separates a slip that surely failed from one that
// may already lie in the printer.
SlipOutcome slipOutcomeOf(std::optional<bool> printed, const PrintOutput &job) {
    if (!printed)
        return SlipOutcome::noPrinter;
    if (*printed)
        return SlipOutcome::printed;
    return job.verdict().paper == SpoolerVerdict::Paper::maybePrinted ? SlipOutcome::maybePrinted : SlipOutcome::failed;
}

// A network printer the slip's printer record names; none without an address.
QCoro::Task<SlipOutcome> printSlipOnStationPrinter(PrintOutput job, KitchenSlip slip,
                                                   BackendPrinterValues stationPrinter) {
    if (!stationPrinter.ipAddress || stationPrinter.ipAddress->isEmpty())
        co_return SlipOutcome::noPrinter;
    // Noted before the print starts, so the job carries the printer's name when the print fails as
    // well.
    job.notePrinter(networkPrinterName(*stationPrinter.ipAddress, stationPrinter.port, stationPrinter.name));
    const PrinterService printer(job.printing().networkPrinting(), *stationPrinter.ipAddress, stationPrinter.port,
                                 printerModelFromStorageValue(stationPrinter.model));
    const bool printed = co_await printer.printKitchenReceipt(slip);
    co_return printed ? SlipOutcome::printed : SlipOutcome::failed;
}

// The station's printer choice: the device's own printers first, then the selection's network
// printer for the station's printer.
QCoro::Task<SlipOutcome> printSlipByStationChoice(PrintOutput job, KitchenSlip slip,
                                                  BackendPrinterValues settingsPrinter) {
    PrintJobLayouts layouts;
    layouts.sunmi = [slip](SunmiPrinterService &printer) { return printer.printKitchenReceipt(slip); };
    layouts.usb = [slip](UsbPrinterService &printer, PrinterModel model, std::shared_ptr<SpoolerWait> spooler) {
        return printer.printKitchenReceipt(slip, model, std::move(spooler));
    };
    layouts.network = [slip](const PrinterService &printer) { return printer.printKitchenReceipt(slip); };
    const std::optional<bool> printed =
        co_await routePrintJob(job, PrintJobKind::kitchenOrBarSlip, std::move(settingsPrinter), std::move(layouts));
    co_return slipOutcomeOf(printed, job);
}

// The device's own LAN printer under its own settings.
QCoro::Task<SlipOutcome> printSlipOnDeviceNetworkPrinter(PrintOutput job, KitchenSlip slip,
                                                         BackendPrinterValues stationPrinter) {
    PrintingContext &printing = job.printing();
    // The context may be destroyed while the selection is being read. The plain reference would
    // then dangle, so `alive` is checked before networkPrinting() is called on it.
    const QPointer<PrintingContext> alive(&printing);
    const std::optional<SelectedNetworkPrinter> target = co_await printing.selection().getNetworkPrinter(
        stationPrinter.ipAddress, stationPrinter.model, stationPrinter.port);
    if (!alive)
        co_return SlipOutcome::failed;
    // No target means that no printer was found, which is reported apart from a print that was
    // tried and failed.
    if (!target)
        co_return SlipOutcome::noPrinter;
    job.notePrinter(networkPrinterName(target->ipAddress, target->port));
    const PrinterService printer(printing.networkPrinting(), target->ipAddress, target->port, target->model);
    const bool printed = co_await printer.printKitchenReceipt(slip);
    co_return printed ? SlipOutcome::printed : SlipOutcome::failed;
}

QCoro::Task<SlipOutcome> printSlipOnGivenPrinter(PrintOutput job, KitchenSlip slip, PrinterService printer) {
    // A given printer brings no display name here, so its address, with the port where needed,
    // stands in.
    job.notePrinter(networkPrinterName(printer.ipAddress(), printer.port()));
    // The printer service runs the job on a copy of itself: the caller's may go meanwhile.
    const bool printed = co_await printer.printKitchenReceipt(slip);
    co_return printed ? SlipOutcome::printed : SlipOutcome::failed;
}

// The roads whose slips print nothing without the station's printer in the POS settings.
bool needsStationPrinter(SlipPrinterRule::SlipRoad road) {
    return road == SlipPrinterRule::SlipRoad::orderScreen || road == SlipPrinterRule::SlipRoad::fullCancellation;
}

} // namespace

QCoro::Task<SlipOutcome> printKitchenSlip(PrintOutput job, KitchenSlip slip, SlipTarget target) {
    // A given printer goes before everything else: neither the station's address nor the device's
    // settings are looked at.
    if (target.printer) {
        // The arguments move into the called coroutine's frame in this statement, so none of these
        // temporaries lives across the co_await on the next line.
        QCoro::Task<SlipOutcome> given = printSlipOnGivenPrinter(job, std::move(slip), std::move(*target.printer));
        co_return co_await std::move(given);
    }
    // This comes before the device settings are read, so on these roads a missing station address
    // ends the slip even if the device has a printer of its own. Only a missing address counts
    // here; an empty one passes, and printSlipOnStationPrinter answers noPrinter for it.
    if (needsStationPrinter(target.road) && !target.backend.ipAddress)
        co_return SlipOutcome::noStationPrinter;
    PrintingContext &printing = job.printing();
    const QPointer<PrintingContext> alive(&printing);
    const SlipPrinterRule::DevicePrinterSettings device =
        co_await SlipPrinterRule::readDevicePrinterSettings(printing.selection());
    // `printing` is not used below, but the helpers reach the context again through the job, so
    // the slip must stop here once it is gone.
    if (!alive)
        co_return SlipOutcome::failed;
    // The one place a slip's printer is chosen. if/else rather than a switch: GCC 12 mis-compiles
    // co_await inside switch cases.
    const SlipPrinterRule::SlipDestination destination = SlipPrinterRule::slipDestination(target.road, device);
    if (destination == SlipPrinterRule::SlipDestination::stationChoice) {
        QCoro::Task<SlipOutcome> choosing = printSlipByStationChoice(job, std::move(slip), std::move(target.backend));
        co_return co_await std::move(choosing);
    }
    if (destination == SlipPrinterRule::SlipDestination::deviceNetworkPrinter) {
        QCoro::Task<SlipOutcome> onDevice = printSlipOnDeviceNetworkPrinter(job, std::move(slip), std::move(target.backend));
        co_return co_await std::move(onDevice);
    }
    if (destination == SlipPrinterRule::SlipDestination::branchPrinter)
        co_return SlipOutcome::noPrinter; // the road finds the branch's printer itself and gives it
    // Every destination not named above ends here, so a new one needs its own branch before this
    // line.
    QCoro::Task<SlipOutcome> onStation = printSlipOnStationPrinter(job, std::move(slip), std::move(target.backend));
    co_return co_await std::move(onStation);
}

// A name that is present and not empty wins. Otherwise port 9100 is left out as the usual one,
// while port 9101 adds ":9101" to the address.
QString networkPrinterName(const QString &ipAddress, int port, const std::optional<QString> &name) {
    if (name && !name->isEmpty())
        return *name;
    return port == 9100 ? ipAddress : ipAddress + QLatin1Char(':') + QString::number(port);
}
