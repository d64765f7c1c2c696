#include "core/services/document_printing.h"

#include "core/services/printer_selection_service.h"
#include "core/services/printing_context.h"
#include "core/services/slip_printer_rule.h"
#include "core/services/sunmi_printer_service.h"
#include "core/services/usb_printer_service.h"

#include <QPointer>

namespace {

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
    job.notePrinter(networkPrinterName(*stationPrinter.ipAddress, stationPrinter.port, stationPrinter.name));
    const PrinterService printer(job.printing().networkPrinting(), *stationPrinter.ipAddress, stationPrinter.port,
                                 printerModelFromStorageValue(stationPrinter.model));
    const bool printed = co_await printer.printKitchenReceipt(slip);
    co_return printed ? SlipOutcome::printed : SlipOutcome::failed;
}

QCoro::Task<SlipOutcome> printSlipByStationChoice(PrintOutput job, KitchenSlip slip,
                                                  BackendPrinterValues settingsPrinter) {
    if (!settingsPrinter.ipAddress)
        co_return SlipOutcome::noStationPrinter;
    PrintingContext &printing = job.printing();
    const QPointer<PrintingContext> alive(&printing);
    const SlipPrinterRule::DevicePrinterSettings device =
        co_await SlipPrinterRule::readDevicePrinterSettings(printing.selection());
    if (!alive)
        co_return SlipOutcome::failed;
    if (SlipPrinterRule::slipDestination(SlipPrinterRule::SlipRoad::orderScreen, device) ==
        SlipPrinterRule::SlipDestination::stationPrinter)
        co_return co_await printSlipOnStationPrinter(job, std::move(slip), std::move(settingsPrinter));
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

QCoro::Task<SlipOutcome> printSlipOnNetworkOnly(PrintOutput job, KitchenSlip slip, BackendPrinterValues stationPrinter) {
    PrintingContext &printing = job.printing();
    const QPointer<PrintingContext> alive(&printing);
    const SlipPrinterRule::DevicePrinterSettings device =
        co_await SlipPrinterRule::readDevicePrinterSettings(printing.selection());
    if (!alive)
        co_return SlipOutcome::failed;
    if (SlipPrinterRule::slipDestination(SlipPrinterRule::SlipRoad::preOrder, device) !=
        SlipPrinterRule::SlipDestination::deviceNetworkPrinter)
        co_return co_await printSlipOnStationPrinter(job, std::move(slip), std::move(stationPrinter));
    const std::optional<SelectedNetworkPrinter> target = co_await printing.selection().getNetworkPrinter(
        stationPrinter.ipAddress, stationPrinter.model, stationPrinter.port);
    if (!alive)
        co_return SlipOutcome::failed;
    if (!target)
        co_return SlipOutcome::noPrinter;
    job.notePrinter(networkPrinterName(target->ipAddress, target->port));
    const PrinterService printer(printing.networkPrinting(), target->ipAddress, target->port, target->model);
    const bool printed = co_await printer.printKitchenReceipt(slip);
    co_return printed ? SlipOutcome::printed : SlipOutcome::failed;
}

} // namespace

QCoro::Task<SlipOutcome> printKitchenSlip(PrintOutput job, KitchenSlip slip, SlipTarget target) {
    // if/else rather than a switch: GCC 12 mis-compiles co_await inside switch cases.
    if (target.route == SlipRoute::stationChoice)
        co_return co_await printSlipByStationChoice(job, std::move(slip), std::move(target.backend));
    if (target.route == SlipRoute::networkOnly)
        co_return co_await printSlipOnNetworkOnly(job, std::move(slip), std::move(target.backend));
    if (!target.printer)
        co_return SlipOutcome::noPrinter;
    job.notePrinter(networkPrinterName(target.printer->ipAddress(), target.printer->port()));
    // The printer service runs the job on a copy of itself: the caller's may go meanwhile.
    const bool printed = co_await target.printer->printKitchenReceipt(slip);
    co_return printed ? SlipOutcome::printed : SlipOutcome::failed;
}

QString networkPrinterName(const QString &ipAddress, int port, const std::optional<QString> &name) {
    if (name && !name->isEmpty())
        return *name;
    return port == 9100 ? ipAddress : ipAddress + QLatin1Char(':') + QString::number(port);
}
