#pragma once

#include "core/services/print_job_routing.h"
#include "core/services/printer_service.h"
#include "core/services/printing/closing_report.h"
#include "core/services/printing/customer_receipt.h"
#include "core/services/printing/kitchen_slip.h"
#include "core/services/printing/printer_model.h"
#include "core/services/printing/spooler_wait.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class PrintingContext;

// One call per printed document. Each builds the document's layout for every kind of printer
// once and hands them to the routing; the path that prints passes in the rule that is its own
// (where a slip may go, how a voucher sale's receipt treats a failing printer) and keeps its own
// console lines and texts from the result. Every call runs to its end without the screen that
// started it and never throws for a printer's failure.

// ---- Kitchen, bar and cancellation slips ----

enum class SlipRoute {
    // The station's printer in the POS settings, or the device's own printer when it takes
    // kitchen and bar slips (built-in, Windows, Bluetooth, else the printer selection's network
    // printer). Without the station's printer address nothing prints, not even on a local printer.
    stationChoice,
    // A network printer only (background printing of pre-orders): the device's own LAN printer
    // when it takes kitchen and bar slips, else the station's printer in the POS settings.
    networkOnly,
    // Straight to the given network printer, no choice.
    givenPrinter,
};

struct SlipTarget {
    SlipRoute route = SlipRoute::stationChoice;
    BackendPrinterValues backend;
    std::optional<PrinterService> printer; // givenPrinter only
    // The output's wait for a system spooler's verdict (the Windows printer); none: the slip
    // waits on its own. After a failed print it says why the spooler withdrew the slip, if it did.
    std::shared_ptr<SpoolerWait> spoolerWait{};

    static SlipTarget stationChoice(BackendPrinterValues settingsPrinter,
                                    std::shared_ptr<SpoolerWait> wait = nullptr) {
        return SlipTarget{SlipRoute::stationChoice, std::move(settingsPrinter), std::nullopt, std::move(wait)};
    }
    static SlipTarget networkOnly(BackendPrinterValues backend) {
        return SlipTarget{SlipRoute::networkOnly, std::move(backend), std::nullopt, nullptr};
    }
    static SlipTarget givenPrinter(PrinterService printer) {
        return SlipTarget{SlipRoute::givenPrinter, {}, std::move(printer), nullptr};
    }
};

enum class SlipOutcome {
    printed,
    failed,           // the printer found did not take the slip
    noPrinter,        // no printer was found for it
    noStationPrinter, // stationChoice without the station's printer: nothing was tried
};

QCoro::Task<SlipOutcome> printKitchenSlip(PrintingContext &printing, KitchenSlip slip, SlipTarget target);

// ---- Customer receipts ----

enum class ReceiptRoute {
    // The checkout's receipt and a reprint: the first printer found gives the answer.
    receipt,
    // A sold voucher: moves on from every failing local printer, and the network printer's
    // answer is no verdict on the sale, which stands either way.
    voucherSale,
};

struct ReceiptTarget {
    BackendPrinterValues backend;
    ReceiptRoute route = ReceiptRoute::receipt;
    // The layout for the Windows printer; none: the station's stored printer model.
    std::optional<PrinterModel> windowsModel;
    // The output's wait for a system spooler's verdict; none: the receipt waits on its own.
    std::shared_ptr<SpoolerWait> spoolerWait{};
};

// Which kind of printer took the receipt. When no layout ran, the Bluetooth printer printed
// its test page.
enum class ReceiptPrinterKindUsed { bluetooth, sunmi, usb, network };

struct ReceiptResult {
    std::optional<bool> printed; // none: no printer was found
    ReceiptPrinterKindUsed printer = ReceiptPrinterKindUsed::bluetooth;
    // Not printed because the spooler withdrew it: why ("Bon ist nicht bereit: angehalten").
    QString notReady{};
};

QCoro::Task<ReceiptResult> printCustomerReceipt(PrintingContext &printing, CustomerReceipt receipt,
                                                ReceiptTarget target);

// The toast of a receipt's result. The checkout words it plainly; the order history and the
// voucher sale mark their toasts with ✅, ❌ and ⚠️. A receipt the spooler withdrew says why.
enum class ReceiptWording { checkout, marked };
QString receiptResultText(const ReceiptResult &result, ReceiptWording wording);

// ---- Closing reports ----

// A day closing or shift closure report on the first printer the station's choice offers; a
// failing built-in printer moves on, the Bluetooth kind is never used. None when no printer was
// found.
QCoro::Task<std::optional<bool>> printClosingReport(PrintingContext &printing, ClosingReport report,
                                                    BackendPrinterValues backend);
