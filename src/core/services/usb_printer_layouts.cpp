/*
 * Turns a kitchen slip or a customer receipt into bytes and passes them to printData. Both methods
 * are plain functions, not coroutines: the connection check and the layout are done before they
 * return, and the caller gets either an already decided false or printData's task.
 */
#include "core/services/usb_printer_service.h"

#include "core/services/printing/customer_receipt_layout.h"
#include "core/services/printing/kitchen_slip.h"
#include "core/services/printing/spooler_wait.h"
#include "core/utils/log.h"

#include <exception>

// The layouts of the printer installed in Windows: the same ESC/POS jobs as the network printer's
// (amounts with a decimal point on the receipt), delivered with printData.

namespace {

const QString usbPrinterLayoutsComponent = QStringLiteral("UsbPrinter");

// Wraps a known result in a task, for methods that return a task without being coroutines
// themselves.
QCoro::Task<bool> finished(bool result) { co_return result; }

} // namespace

// The slip is read only before this method returns, so the reference need not stay valid while the
// task runs.
QCoro::Task<bool> UsbPrinterService::printKitchenReceipt(const KitchenSlip &slip, PrinterModel printerModel,
                                                         std::shared_ptr<SpoolerWait> job) {
    if (!_connectedDevice)
        return finished(false);
    QByteArray bytes;
    try {
        // The try covers the building only; how the printing went is told by printData's task.
        bytes = buildKitchenSlipJob(slip, PrinterProfile::fromModel(printerModel));
    } catch (const std::exception &error) {
        Log::line(usbPrinterLayoutsComponent, QStringLiteral("❌ Kitchen receipt error: ") + QString::fromUtf8(error.what()));
        return finished(false);
    }
    return printData(std::move(bytes), std::move(job));
}

QCoro::Task<bool> UsbPrinterService::printReceipt(CustomerReceipt receipt, PrinterModel printerModel,
                                                  std::shared_ptr<SpoolerWait> job) {
    if (!_connectedDevice)
        return finished(false);
    QByteArray bytes;
    try {
        bytes = buildCustomerReceiptJob(receipt, PrinterProfile::fromModel(printerModel),
                                      ReceiptPrinterKind::windows);
    } catch (const std::exception &error) {
        Log::line(usbPrinterLayoutsComponent, QStringLiteral("❌ Receipt error: ") + QString::fromUtf8(error.what()));
        return finished(false);
    }
    return printData(std::move(bytes), std::move(job));
}
