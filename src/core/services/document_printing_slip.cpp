#include "core/services/document_printing.h"

#include "core/services/printer_selection_service.h"
#include "core/services/printing_context.h"
#include "core/services/sunmi_printer_service.h"
#include "core/services/usb_printer_service.h"

#include <QPointer>

namespace {

SlipOutcome slipOutcomeOf(std::optional<bool> printed) {
    if (!printed)
        return SlipOutcome::noPrinter;
    return *printed ? SlipOutcome::printed : SlipOutcome::failed;
}

QCoro::Task<SlipOutcome> printSlipByStationChoice(PrintingContext &printing, KitchenSlip slip,
                                                  BackendPrinterValues settingsPrinter,
                                                  std::shared_ptr<SpoolerWait> wait) {
    if (!settingsPrinter.ipAddress)
        co_return SlipOutcome::noStationPrinter;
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
                                                BackendPrinterValues backend) {
    const QPointer<PrintingContext> alive(&printing);
    const std::optional<SelectedNetworkPrinter> target =
        co_await printing.selection().getNetworkPrinter(backend.ipAddress, backend.model, backend.port);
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
