/*
 * Lays out the closing receipt completely in memory and only then passes it to printData, so a
 * layout that throws is logged, answers false and leaves no half-printed receipt.
 */
#include "core/services/usb_printer_service.h"

#include "core/utils/exception_text.h"
#include "core/utils/log.h"

QCoro::Task<bool> UsbPrinterService::printClosingReceipt(ClosingReport report, PrinterModel printerModel,
                                                         std::shared_ptr<SpoolerWait> job) {
    if (!isConnected())
        co_return false;
    // Declared outside the try block so the finished bytes can be moved on after it.
    QByteArray bytes;
    try {
        bytes = ClosingReportLayout::build(report, PrinterProfile::fromModel(printerModel),
                                         ClosingReportLayout::AmountStyle::decimalPoint, QDate::currentDate());
    } catch (const std::exception &error) {
        Log::line(QStringLiteral("UsbPrinter"), QStringLiteral("❌ Closing receipt error: ") + exceptionText(error));
        co_return false;
    }
    co_return co_await printData(std::move(bytes), std::move(job));
}
