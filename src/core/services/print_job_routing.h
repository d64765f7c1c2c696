#pragma once

#include "core/models/printer_info.h"
#include "core/services/printer_service.h"
#include "core/services/printer_selection_service.h"

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>

class SpoolerWait;

class PrintOutput;

// Which printout a job is: closing reports skip the Bluetooth kind and move on from a failing
// built-in printer; voucher receipts move on from every failing local printer. A kitchen or bar
// slip comes here only when the device's own printers take slips (slip_printer_rule.h).
enum class PrintJobKind { kitchenOrBarSlip, receipt, closingReport, voucherReceipt };

// The backend's printer for the job (its "printer" object or the POS settings' printer).
struct BackendPrinterValues {
    std::optional<QString> ipAddress;
    std::optional<QString> model;
    int port = 9100;
    std::optional<QString> name{}; // as the back office names it ("Küche")

    // The POS settings' kitchen or bar printer; an empty address counts as none.
    static BackendPrinterValues fromPrinterInfo(const PrinterInfo &printer) {
        BackendPrinterValues values;
        if (!printer.ipAddress.isEmpty())
            values.ipAddress = printer.ipAddress;
        values.model = printer.model;
        values.port = printer.port;
        if (!printer.name.isEmpty())
            values.name = printer.name;
        return values;
    }
};

// What the job prints on each kind of printer. A missing Sunmi layout counts as a failed print.
struct PrintJobLayouts {
    std::function<QCoro::Task<bool>(SunmiPrinterService &)> sunmi;
    std::function<QCoro::Task<bool>(UsbPrinterService &, PrinterModel localModel, std::shared_ptr<SpoolerWait> job)> usb;
    std::function<QCoro::Task<bool>(const PrinterService &)> network;
};

// Hands the job to the first printer found (built-in, Windows, Bluetooth, network) and gives
// that printer's result: a failed print does not go on to the next kind (except as the kinds
// above say; never after a print that the printer may hold). None when no printer was found;
// the caller reports that with its own message. `job` names the printer that had it. The Windows
// layout is given the job's handle for the spooler. The document calls (document_printing.h)
// build the layouts; nothing else needs this.
QCoro::Task<std::optional<bool>> routePrintJob(PrintOutput job, PrintJobKind kind, BackendPrinterValues backend,
                                               PrintJobLayouts layouts);
