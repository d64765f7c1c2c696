/*
 * Fetches a stored shift closure and hands its receipt to the closing receipt printing.
 * printStored() chains load() and print(): a failed load is logged and becomes the returned
 * message, while the outcome of print() is passed on unchanged.
 */
#include "features/shift_closure/shift_closure_receipt_printing.h"

#include "core/app_services.h"
#include "core/error/caught_error_text.h"
#include "core/providers/shift_closure_providers.h"
#include "core/services/closing_receipt_printing.h"
#include "core/services/printer_provider.h"
#include "core/utils/log.h"

namespace {
const QString shiftClosureReceiptTitle = QStringLiteral("ZWISCHENABSCHLUSS");
const QString shiftClosureReceiptPrintingComponent = QStringLiteral("ShiftClosure");
} // namespace

namespace ShiftClosureReceiptPrinting {

// `app` stays a reference across the suspensions and must outlive the task; the id is taken by
// value, so the caller's string may go.
QCoro::Task<ShiftClosureData> load(AppServices &app, QString shiftClosureId) {
    KeyedCache<ShiftClosureData> &details = app.shiftClosureProviders().detail();
    // Only a settled error is dropped. An error whose reload is already running is left alone, so
    // that load is not thrown away.
    if (const AsyncValue<ShiftClosureData> known = details.peek(shiftClosureId); known.hasError() && !known.isLoading)
        details.invalidate(shiftClosureId);
    co_return co_await details.read(shiftClosureId);
}

QCoro::Task<std::optional<QString>> print(AppServices &app, QString branchId, ShiftClosureData closure) {
    std::optional<Json> branchDetails = co_await app.printerProviders().branchDetailsProvider().read(branchId);
    ClosingReport report =
        ClosingReceiptPrinting::reportFor(closure, shiftClosureReceiptTitle, closure.summary.totalTips);
    co_return co_await ClosingReceiptPrinting::printClosingReceipt(app.printing(), std::move(branchDetails),
                                                                   std::move(report));
}

QCoro::Task<std::optional<QString>> printStored(AppServices &app, QString branchId, QString shiftClosureId) {
    // Optional because it is filled inside the try and used after it; the catch returns, so the
    // dereference below has a value.
    std::optional<ShiftClosureData> closure;
    try {
        closure = co_await load(app, shiftClosureId);
    } catch (...) {
        const QString text = caughtErrorText(std::current_exception());
        Log::line(shiftClosureReceiptPrintingComponent, QStringLiteral("❌ Shift closure for the receipt failed: ") + text);
        co_return ClosingReceiptPrinting::printFailedPrefix + text;
    }
    co_return co_await print(app, std::move(branchId), std::move(*closure));
}

} // namespace ShiftClosureReceiptPrinting
