#include "core/services/print_job_routing.h"

#include "core/services/bluetooth_printer_service.h"
#include "core/services/document_printing.h"
#include "core/services/printer_preferences.h"
#include "core/services/printing_context.h"
#include "core/services/usb_printer_service.h"

QCoro::Task<std::optional<bool>> routePrintJob(PrintOutput job, PrintJobKind kind, BackendPrinterValues backend,
                                               PrintJobLayouts layouts) {
    PrintingContext &printing = job.printing();
    PrinterSelectionService &selection = printing.selection();
    const PrinterModel localModel = co_await printing.printerPreferences().printerModelProvider().read();
    const bool failedLocalPrintMovesOn = kind == PrintJobKind::voucherReceipt;
    if (SunmiPrinterService *sunmi = co_await selection.getSunmiIfSelected()) {
        // Not a conditional expression around the await: GCC 12 mishandles awaits in its arms.
        bool printed = false;
        if (layouts.sunmi)
            printed = co_await layouts.sunmi(*sunmi);
        if (printed || (kind != PrintJobKind::closingReport && !failedLocalPrintMovesOn))
            co_return printed;
    }
    QCoro::Task<PrinterSelectionService::UsbSelection> choosingUsb = selection.selectUsb();
    const PrinterSelectionService::UsbSelection usb = co_await std::move(choosingUsb);
    if (usb.service) {
        QCoro::Task<bool> usbPrinting = layouts.usb(*usb.service, localModel, job.spooler());
        const bool printed = co_await std::move(usbPrinting);
        // A job the printer may hold is never printed again elsewhere by the till itself.
        const bool mayHoldIt = job.verdict().paper == SpoolerVerdict::Paper::maybePrinted;
        if (printed || mayHoldIt || !failedLocalPrintMovesOn)
            co_return printed;
    }
    if (kind != PrintJobKind::closingReport) {
        if (BluetoothPrinterService *bluetooth = co_await selection.getBluetoothIfSelected()) {
            const bool printed = co_await bluetooth->printTest();
            if (printed || !failedLocalPrintMovesOn)
                co_return printed;
        }
    }
    const std::optional<SelectedNetworkPrinter> network =
        co_await selection.getNetworkPrinter(backend.ipAddress, backend.model, backend.port);
    if (!network && usb.unreachable.isEmpty())
        co_return std::nullopt;
    if (!network) {
        // The station prints on its own Windows printer, out of reach for a reason the system
        // named (the CUPS client tools missing): that printer is the one found, and the job did
        // not print for that reason, not for want of a printer. Its layout, on the unconnected
        // service, fails at once and names the kind of printer.
        QCoro::Task<bool> usbPrinting = layouts.usb(printing.usbPrinterService(), localModel, job.spooler());
        const bool printed = co_await std::move(usbPrinting);
        if (!printed) {
            job.notePrinter(usb.printerName);
            job.spooler()->setVerdict(SpoolerVerdict::notPrinted(usb.unreachable));
        }
        co_return printed;
    }
    const bool backendsOwn = backend.ipAddress == network->ipAddress && backend.port == network->port;
    job.notePrinter(networkPrinterName(network->ipAddress, network->port, backendsOwn ? backend.name : std::nullopt));
    const PrinterService printer(printing.networkPrinting(), network->ipAddress, network->port, network->model);
    const bool printed = co_await layouts.network(printer);
    co_return printed;
}
