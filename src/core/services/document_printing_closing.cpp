/*
 * Builds one way of printing a closing report for each kind of printer and leaves the choice
 * between them to routePrintJob, whose answer goes back unchanged.
 */
#include "core/services/document_printing.h"

#include "core/services/sunmi_printer_service.h"
#include "core/services/usb_printer_service.h"

QCoro::Task<std::optional<bool>> printClosingReport(PrintOutput job, ClosingReport report, BackendPrinterValues backend) {
    PrintJobLayouts layouts;
    // Each layout captures its own copy of the report, so none depends on this coroutine's
    // parameter.
    layouts.sunmi = [report](SunmiPrinterService &printer) { return printer.printClosingReceipt(report); };
    layouts.usb = [report](UsbPrinterService &printer, PrinterModel model, std::shared_ptr<SpoolerWait> spooler) {
        return printer.printClosingReceipt(report, model, std::move(spooler));
    };
    layouts.network = [report](const PrinterService &printer) { return printer.printClosingReceipt(report); };
    co_return co_await routePrintJob(std::move(job), PrintJobKind::closingReport, std::move(backend), std::move(layouts));
}
