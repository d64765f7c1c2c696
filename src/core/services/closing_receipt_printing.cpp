/*
 * Brings a day closing or a stored shift closure into one common report and prints it, answering
 * with an optional message for the screen. The report is built first with reportFor and then
 * handed to printClosingReceipt, which takes both the branch name and the backend printer from the
 * same branch details. No state is kept between calls.
 */
#include "core/services/closing_receipt_printing.h"

#include "core/error/caught_error_text.h"
#include "core/services/document_printing.h"
#include "core/utils/json_reader.h"
#include "core/utils/log.h"

namespace ClosingReceiptPrinting {

namespace {

const QString closingReceiptPrintingComponent = QStringLiteral("ClosingReceipt");

// Missing details and a null name both end as none, so a report can print without a branch name.
std::optional<QString> branchNameOf(const std::optional<Json> &details) {
    if (!details)
        return std::nullopt;
    return JsonReader(*details, QStringLiteral("branch")).nullableString(QStringLiteral("name"));
}

} // namespace

// Without details, or without a "printer" key in them, the values keep their defaults and the
// choice is left to the routing.
BackendPrinterValues backendPrinterOf(const std::optional<Json> &branchDetails) {
    BackendPrinterValues values;
    if (!branchDetails)
        return values;
    const JsonReader branch(*branchDetails, QStringLiteral("branch"));
    if (!branch.has(QStringLiteral("printer")))
        return values;
    const JsonReader printer(branch.requireObject(QStringLiteral("printer")), QStringLiteral("printer"));
    values.ipAddress = printer.nullableString(QStringLiteral("ipAddress"));
    values.model = printer.nullableString(QStringLiteral("model"));
    values.port = int(printer.optionalTruncatedInt(QStringLiteral("port"), 9100));
    return values;
}

namespace {

// A day closing and a stored shift closure name their figures alike; their summaries are of
// two types with the same fields.
template <typename Closing> ClosingReport reportOf(const Closing &closing, const QString &title, double tips) {
    ClosingReport report;
    report.title = title;
    report.date = closing.date;
    report.fromDate = closing.fromDate;
    report.toDate = closing.toDate;
    report.totals.totalRevenue = closing.summary.totalRevenue;
    report.totals.totalTax = closing.summary.totalTax;
    // Tips are the one total the caller supplies; the other five are copied from the closing's
    // summary.
    report.totals.totalTips = tips;
    report.totals.totalOrders = closing.summary.totalOrders;
    report.totals.canceledOrders = closing.summary.canceledOrders;
    report.totals.canceledValue = closing.summary.canceledValue;
    report.payments = closing.paymentSummary;
    report.taxes = closing.taxSummary;
    report.staff = closing.staffSummary;
    report.categories = closing.categorySummary;
    return report;
}

} // namespace

ClosingReport reportFor(const ClosingData &closing, const QString &title, double tips) {
    return reportOf(closing, title, tips);
}

ClosingReport reportFor(const ShiftClosureData &closure, const QString &title, double tips) {
    return reportOf(closure, title, tips);
}

QCoro::Task<std::optional<QString>> printClosingReceipt(PrintingContext &printing,
                                                        std::optional<Json> branchDetails, ClosingReport report) {
    // Reading the branch details sits inside the try as well, so a "printer" entry of the wrong
    // kind becomes the failure text and does not escape to the screen.
    try {
        report.branchName = branchNameOf(branchDetails);
        BackendPrinterValues backend = backendPrinterOf(branchDetails);
        // The report is an output of its own.
        const PrintOutput job(printing);
        const std::optional<bool> printed = co_await printClosingReport(job, std::move(report), std::move(backend));
        if (printed && *printed)
            co_return std::nullopt;
        // A false result is not yet proof that no paper came out, so the spooler's verdict is
        // asked before the printer is called unavailable. None, and false without that verdict,
        // fall through to the last return.
        if (printed && job.verdict().paper == SpoolerVerdict::Paper::maybePrinted)
            co_return maybePrintedText(job.printer(), QStringLiteral("den Bericht"));
        co_return noPrinterText;
    } catch (...) {
        const QString text = caughtErrorText(std::current_exception());
        Log::line(closingReceiptPrintingComponent, QStringLiteral("❌ Closing receipt failed: ") + text);
        co_return printFailedPrefix + text;
    }
}

} // namespace ClosingReceiptPrinting
