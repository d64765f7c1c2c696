/*
 * Builds the whole closing job before any traffic starts, so a build that throws is logged and
 * gives false with nothing sent.
 */
#include "core/services/printer_service.h"

#include "core/utils/exception_text.h"
#include "core/utils/log.h"

namespace {

// Supplies the error path with a task, since printClosingReceipt is no coroutine itself.
QCoro::Task<bool> refused() { co_return false; }

} // namespace

QCoro::Task<bool> PrinterService::printClosingReceipt(ClosingReport report) const {
    QByteArray job;
    try {
        job = ClosingReportLayout::build(report, _profile, ClosingReportLayout::AmountStyle::decimalComma,
                                         QDate::currentDate());
    } catch (const std::exception &error) {
        Log::line(QStringLiteral("PrinterService"), QStringLiteral("❌ Closing receipt error: ") + exceptionText(error));
        return refused();
    }
    return _sendToPrinter(std::move(job));
}
