/*
 * Prints a day closing's receipt in two stages: the branch details are read, then the closing
 * becomes a report that is handed to the printing service with them. A stored closing is first
 * loaded by its id and then takes the same path, so both kinds print alike. The result is an
 * optional text that callers show when it is set.
 */
#include "features/closing/turnover_receipt_printing.h"

#include "core/app_services.h"
#include "core/error/caught_error_text.h"
#include "core/providers/closing_providers.h"
#include "core/services/closing_receipt_printing.h"
#include "core/services/printer_provider.h"

namespace {
const QString turnoverReceiptTitle = QStringLiteral("TAGESABSCHLUSS");
} // namespace

namespace TurnoverReceiptPrinting {

QCoro::Task<std::optional<QString>> print(AppServices &app, QString branchId, ClosingData closing) {
    std::optional<Json> branchDetails = co_await app.printerProviders().branchDetailsProvider().read(branchId);
    ClosingReport report = ClosingReceiptPrinting::reportFor(closing, turnoverReceiptTitle, 0.0);
    co_return co_await ClosingReceiptPrinting::printClosingReceipt(app.printing(), std::move(branchDetails),
                                                                   std::move(report));
}

QCoro::Task<std::optional<QString>> printStored(AppServices &app, QString branchId, QString turnoverId) {
    // Held outside the try so that only a failed load gets the prefix; a message from print() is
    // passed on unchanged.
    std::optional<ClosingData> closing;
    try {
        closing = co_await ClosingProviders::loadTurnoverDetail(app.apiClient(), turnoverId);
    } catch (...) {
        co_return loadFailedPrefix + caughtErrorText(std::current_exception());
    }
    co_return co_await print(app, std::move(branchId), std::move(*closing));
}

} // namespace TurnoverReceiptPrinting
