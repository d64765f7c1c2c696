#pragma once

#include "core/services/print_job_routing.h"
#include "core/services/print_output.h"
#include "core/services/printer_service.h"
#include "core/services/printing/closing_report.h"
#include "core/services/printing/customer_receipt.h"
#include "core/services/printing/kitchen_slip.h"
#include "core/services/printing/printer_model.h"
#include "core/services/slip_printer_rule.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

// One call per printed document. Each builds the document's layout for every kind of printer
// once and hands them to the routing; the path that prints passes in the rule that is its own
// (where a slip may go, how a voucher sale's receipt treats a failing printer) and keeps its own
// console lines and texts from the result. Every call runs to its end without the screen that
// started it and never throws for a printer's failure.
//
// Each call is one job of an output (`job`, PrintOutput::job(), or an output of its own): the
// job afterwards names the printer that had the document and what its spooler said.

// ---- Kitchen, bar and cancellation slips ----

// Where a slip may go: the road it comes from, whose row of SlipPrinterRule::slipDestination
// chooses the printer once, and the station's printer of the POS settings. A station without its
// printer address prints nothing on the order screen's roads, not even on a local printer.
struct SlipTarget {
    using SlipRoad = SlipPrinterRule::SlipRoad;

    SlipRoad road = SlipRoad::orderScreen;
    BackendPrinterValues backend;
    // The printer the road found itself under the same rule (a QR order's: the device's own LAN
    // printer or the branch's); none: the rule's destination.
    std::optional<PrinterService> printer;

    static SlipTarget of(SlipRoad road, BackendPrinterValues stationPrinter) {
        return SlipTarget{road, std::move(stationPrinter), std::nullopt};
    }
    static SlipTarget givenPrinter(SlipRoad road, PrinterService printer) {
        return SlipTarget{road, {}, std::move(printer)};
    }
};

enum class SlipOutcome {
    printed,
    failed,           // the printer found did not take the slip
    maybePrinted,     // the printer may hold it (a spooler that could not tell): never told as unprinted
    noPrinter,        // no printer was found for it
    noStationPrinter, // stationChoice without the station's printer: nothing was tried
};

// The slip as one job; afterwards `job` names the printer and, when the slip did not print, why.
QCoro::Task<SlipOutcome> printKitchenSlip(PrintOutput job, KitchenSlip slip, SlipTarget target);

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
};

// Which kind of printer took the receipt. When no layout ran, the Bluetooth printer printed
// its test page.
enum class ReceiptPrinterKindUsed { bluetooth, sunmi, usb, network };

struct ReceiptResult {
    std::optional<bool> printed; // none: no printer was found
    ReceiptPrinterKindUsed printer = ReceiptPrinterKindUsed::bluetooth;
    // Not printed as far as the till could see, and yet the printer may hold it (its spooler
    // could not tell): never told as unprinted, and never printed again by the till itself.
    bool maybePrinted = false;
    // The printer that had it, as staff know it ("KassenDrucker").
    QString printerName{};
    // Not printed: why, when its printer said ("Bon ist nicht bereit: angehalten", "CUPS läuft nicht").
    QString reason{};
};

QCoro::Task<ReceiptResult> printCustomerReceipt(PrintOutput job, CustomerReceipt receipt, ReceiptTarget target);

// The toast of a receipt's result. The checkout words it plainly; the order history and the
// voucher sale mark their toasts with ✅, ❌ and ⚠️. A receipt that did not print says why when
// its printer told; one the printer may hold says so and names the printer.
enum class ReceiptWording { checkout, marked };
QString receiptResultText(const ReceiptResult &result, ReceiptWording wording);

// What staff are told of a document the printer may hold, `document` in the accusative:
// "KassenDrucker hat den Küchenbon vielleicht schon – bitte am Drucker prüfen, bevor Sie erneut drucken".
QString maybePrintedText(const QString &printerName, const QString &document);

// ---- Closing reports ----

// A day closing or shift closure report on the first printer the station's choice offers; a
// failing built-in printer moves on, the Bluetooth kind is never used. None when no printer was
// found.
QCoro::Task<std::optional<bool>> printClosingReport(PrintOutput job, ClosingReport report, BackendPrinterValues backend);

// A network printer as staff know it: its name when the settings give one, else its address (with
// the port when it is not 9100).
QString networkPrinterName(const QString &ipAddress, int port, const std::optional<QString> &name = std::nullopt);
