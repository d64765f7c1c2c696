#include "core/services/receipt_print_notice.h"

#include "core/error/error_info.h"
#include "core/error/message_center.h"
#include "core/services/print_output.h"
#include "core/utils/job_runner.h"
#include "core/utils/log.h"

#include <QPointer>

namespace ReceiptPrintNotice {
namespace {
const QString receiptPrintNoticeComponent = QStringLiteral("ReceiptNotice");

QCoro::Task<> printReceiptAgain(QPointer<MessageCenter> messages, QPointer<PrintingContext> printing,
                                QPointer<JobRunner> jobs, MaybePrinted receipt) {
    if (!printing)
        co_return;
    // Staff asked for this attempt: it is an output of its own.
    const PrintOutput job(*printing);
    ReceiptTarget target = receipt.target;
    QCoro::Task<ReceiptResult> printingReceipt = printCustomerReceipt(job, receipt.receipt, std::move(target));
    const ReceiptResult result = co_await std::move(printingReceipt);
    Log::line(receiptPrintNoticeComponent, QStringLiteral("Receipt ") + receipt.receipt.invoiceNumber +
                                               QStringLiteral(" printed again from the message: ") +
                                               receiptResultText(result, ReceiptWording::checkout));
    if (!messages)
        co_return;
    if (result.maybePrinted) {
        receipt.printerName = result.printerName;
        if (printing && jobs)
            show({*messages, *printing, *jobs}, std::move(receipt));
        co_return;
    }
    const bool printed = result.printed.value_or(false);
    messages->showToast(receiptResultText(result, ReceiptWording::marked), printed ? ToastType::Success : ToastType::Error,
                        std::chrono::seconds(4));
}
} // namespace

SnackBar notice(Links links, MaybePrinted receipt) {
    SnackBar notice;
    notice.title = QStringLiteral("Bon möglicherweise gedruckt");
    notice.text = QStringLiteral("Beleg Nr. ") + receipt.receipt.invoiceNumber + QLatin1Char('\n') +
                  maybePrintedText(receipt.printerName, QStringLiteral("den Bon"));
    notice.icon = QStringLiteral("warning_amber");
    notice.backgroundColor = ErrorColors::orange;
    notice.topic = QStringLiteral("receipt-maybe-printed ") + receipt.receipt.invoiceNumber;
    const QPointer<MessageCenter> messages(&links.messages);
    const QPointer<PrintingContext> printing(&links.printing);
    const QPointer<JobRunner> jobs(&links.jobs);
    notice.action = SnackBarAction{QStringLiteral("Erneut drucken"), [messages, printing, jobs, receipt] {
                                       if (jobs)
                                           jobs->run(receiptPrintNoticeComponent, [messages, printing, jobs, receipt] {
                                               return printReceiptAgain(messages, printing, jobs, receipt);
                                           });
                                   }};
    return notice;
}

void show(Links links, MaybePrinted receipt) {
    Log::line(receiptPrintNoticeComponent, QStringLiteral("⚠️ Receipt ") + receipt.receipt.invoiceNumber +
                                               QStringLiteral(" may be at ") + receipt.printerName);
    links.messages.showSnackBarFirst(notice(links, std::move(receipt)));
}

} // namespace ReceiptPrintNotice
