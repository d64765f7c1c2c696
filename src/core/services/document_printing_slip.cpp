#include "core/services/document_printing.h"

#include "core/services/printer_selection_service.h"
#include "core/services/printing_context.h"
#include "core/services/slip_printer_rule.h"
#include "core/services/sunmi_printer_service.h"
#include "core/services/usb_printer_service.h"

#include <QPointer>

namespace {

SlipOutcome slipOutcomeOf(std::optional<bool> printed) {
    if (!printed)
        return SlipOutcome::noPrinter;
    return *printed ? SlipOutcome::printed : SlipOutcome::failed;
}

// A network printer the slip's printer record names; none without an address.
QCoro::Task<SlipOutcome> printSlipOnStationPrinter(PrintingContext &printing, KitchenSlip slip,
                                                   BackendPrinterValues stationPrinter) {
    if (!stationPrinter.ipAddress || stationPrinter.ipAddress->isEmpty())
        co_return SlipOutcome::noPrinter;
    const PrinterService printer(printing.networkPrinting(), *stationPrinter.ipAddress, stationPrinter.port,
                                 printerModelFromStorageValue(stationPrinter.model));
    const bool printed = co_await printer.printKitchenReceipt(slip);
    co_return printed ? SlipOutcome::printed : SlipOutcome::failed;
}

QCoro::Task<SlipOutcome> printSlipByStationChoice(PrintingContext &printing, KitchenSlip slip,
                                                  BackendPrinterValues settingsPrinter,
                                                  std::shared_ptr<SpoolerWait> wait) {
    if (!settingsPrinter.ipAddress)
        co_return SlipOutcome::noStationPrinter;
    const QPointer<PrintingContext> alive(&printing);
    const SlipPrinterRule::DevicePrinterSettings device =
        co_await SlipPrinterRule::readDevicePrinterSettings(printing.selection());
    if (!alive)
        co_return SlipOutcome::failed;
    if (SlipPrinterRule::slipDestination(SlipPrinterRule::SlipRoad::orderScreen, device) ==
        SlipPrinterRule::SlipDestination::stationPrinter)
        co_return co_await printSlipOnStationPrinter(printing, std::move(slip), std::move(settingsPrinter));
    PrintJobLayouts layouts;
    layouts.sunmi = [slip](SunmiPrinterService &printer) { return printer.printKitchenReceipt(slip); };
    layouts.usb = [slip, wait](UsbPrinterService &printer, PrinterModel model) {
        return printer.printKitchenReceipt(slip, model, wait ? wait : SpoolerWait::create());
    };
    layouts.network = [slip](const PrinterService &printer) { return printer.printKitchenReceipt(slip); };
    const std::optional<bool> printed = co_await routePrintJob(printing, PrintJobKind::kitchenOrBarSlip,
                                                               std::move(settingsPrinter), std::move(layouts));
    co_return slipOutcomeOf(printed);
}

QCoro::Task<SlipOutcome> printSlipOnNetworkOnly(PrintingContext &printing, KitchenSlip slip,
                                                BackendPrinterValues stationPrinter) {
    const QPointer<PrintingContext> alive(&printing);
    const SlipPrinterRule::DevicePrinterSettings device =
        co_await SlipPrinterRule::readDevicePrinterSettings(printing.selection());
    if (!alive)
        co_return SlipOutcome::failed;
    if (SlipPrinterRule::slipDestination(SlipPrinterRule::SlipRoad::preOrder, device) !=
        SlipPrinterRule::SlipDestination::deviceNetworkPrinter)
        co_return co_await printSlipOnStationPrinter(printing, std::move(slip), std::move(stationPrinter));
    const std::optional<SelectedNetworkPrinter> target = co_await printing.selection().getNetworkPrinter(
        stationPrinter.ipAddress, stationPrinter.model, stationPrinter.port);
    if (!alive)
        co_return SlipOutcome::failed;
    if (!target)
        co_return SlipOutcome::noPrinter;
    const PrinterService printer(printing.networkPrinting(), target->ipAddress, target->port, target->model);
    const bool printed = co_await printer.printKitchenReceipt(slip);
    co_return printed ? SlipOutcome::printed : SlipOutcome::failed;
}

} // namespace

QCoro::Task<SlipOutcome> printKitchenSlip(PrintingContext &printing, KitchenSlip slip, SlipTarget target) {
    // if/else rather than a switch: GCC 12 mis-compiles co_await inside switch cases.
    if (target.route == SlipRoute::stationChoice)
        co_return co_await printSlipByStationChoice(printing, std::move(slip), std::move(target.backend),
                                                    std::move(target.spoolerWait));
    if (target.route == SlipRoute::networkOnly)
        co_return co_await printSlipOnNetworkOnly(printing, std::move(slip), std::move(target.backend));
    if (!target.printer)
        co_return SlipOutcome::noPrinter;
    // The printer service runs the job on a copy of itself: the caller's may go meanwhile.
    const bool printed = co_await target.printer->printKitchenReceipt(slip);
    co_return printed ? SlipOutcome::printed : SlipOutcome::failed;
}
