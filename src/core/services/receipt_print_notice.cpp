/*
 * Tells staff about a receipt that is not surely on paper and lets them print it again from the
 * message. show() logs and displays a notice, whose button starts printReceiptAgain() on the job
 * runner. That coroutine prints once and then ends in a toast or in show() again, so the cycle
 * goes on only as long as staff tap. Between taps the receipt and its target live in the button's
 * callback, together with weak pointers to the run's objects.
 */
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

// One message per receipt: the message after a tap takes the place of any before it.
QString receiptTopic(const CustomerReceipt &receipt) { return QStringLiteral("receipt-print ") + receipt.invoiceNumber; }

// The arguments are taken by value because the coroutine outlives the call: its frame keeps the
// receipt and target while printing is awaited, even if the notice that started it has gone.
QCoro::Task<> printReceiptAgain(QPointer<MessageCenter> messages, QPointer<PrintingContext> printing,
                                QPointer<JobRunner> jobs, CustomerReceipt receipt, ReceiptTarget target) {
    if (!printing)
        co_return;
    // Staff asked for this attempt: it is an output of its own.
    const PrintOutput job(*printing);
    // Printing consumes the target it is given, so it gets a copy; the original is needed for a
    // follow-up message.
    ReceiptTarget printedTo = target;
    QCoro::Task<ReceiptResult> printingReceipt = printCustomerReceipt(job, receipt, std::move(printedTo));
    const ReceiptResult result = co_await std::move(printingReceipt);
    Log::line(receiptPrintNoticeComponent, QStringLiteral("Receipt ") + receipt.invoiceNumber +
                                               QStringLiteral(" printed again from the message: ") +
                                               receiptResultText(result, ReceiptWording::checkout));
    // The run may have ended during the wait. The pointers are tested again before they become the
    // plain references of Links, and without them the result stays in the log only.
    if (!messages || !printing || !jobs)
        co_return;
    const Links links{*messages, *printing, *jobs};
    // Tested before `printed`, so that an uncertain result is never reported as a plain failure,
    // which would invite staff to print a second copy without looking at the printer.
    if (result.maybePrinted) {
        show(links, MaybePrinted{std::move(receipt), std::move(target), result.printerName});
        co_return;
    }
    // A result without a value for `printed` counts as not printed here.
    if (!result.printed.value_or(false)) {
        // Still not on paper: offered again, with what this attempt found.
        show(links, NotPrinted{std::move(receipt), std::move(target), notPrintedReason(result)});
        co_return;
    }
    messages->showToast(receiptResultText(result, ReceiptWording::marked), ToastType::Success, std::chrono::seconds(4));
}

SnackBarAction printAgainAction(const Links &links, const QString &label, const CustomerReceipt &receipt,
                                const ReceiptTarget &target) {
    // Weak pointers instead of `links` itself: the callback stays with the message and must not
    // hold references to objects that may be gone when it is tapped.
    const QPointer<MessageCenter> messages(&links.messages);
    const QPointer<PrintingContext> printing(&links.printing);
    const QPointer<JobRunner> jobs(&links.jobs);
    return SnackBarAction{label, [messages, printing, jobs, receipt, target] {
                              // A tap after the job runner has gone does nothing. The job gets its
                              // own copies, so it does not depend on this callback staying alive.
                              if (jobs)
                                  jobs->run(receiptPrintNoticeComponent, [messages, printing, jobs, receipt, target] {
                                      return printReceiptAgain(messages, printing, jobs, receipt, target);
                                  });
                          }};
}
} // namespace

SnackBar notice(Links links, MaybePrinted receipt) {
    SnackBar notice;
    notice.title = QStringLiteral("Bon möglicherweise gedruckt");
    notice.text = QStringLiteral("Beleg Nr. ") + receipt.receipt.invoiceNumber + QLatin1Char('\n') +
                  maybePrintedText(receipt.printerName, QStringLiteral("den Bon"));
    notice.icon = QStringLiteral("warning_amber");
    notice.backgroundColor = ErrorColors::orange;
    notice.topic = receiptTopic(receipt.receipt);
    notice.action = printAgainAction(links, QStringLiteral("Erneut drucken"), receipt.receipt, receipt.target);
    return notice;
}

SnackBar notice(Links links, NotPrinted receipt) {
    SnackBar notice;
    notice.title = QStringLiteral("Bon nicht gedruckt");
    notice.text = QStringLiteral("Beleg Nr. ") + receipt.receipt.invoiceNumber + QLatin1Char('\n') + receipt.reason;
    notice.icon = QStringLiteral("print_disabled");
    notice.backgroundColor = ErrorColors::red;
    notice.topic = receiptTopic(receipt.receipt);
    notice.action = printAgainAction(links, QStringLiteral("Bon drucken"), receipt.receipt, receipt.target);
    return notice;
}

void show(Links links, MaybePrinted receipt) {
    Log::line(receiptPrintNoticeComponent, QStringLiteral("⚠️ Receipt ") + receipt.receipt.invoiceNumber +
                                               QStringLiteral(" may be at ") + receipt.printerName);
    // The log line above reads the receipt before it is moved into the notice; keep that order.
    links.messages.showSnackBarFirst(notice(links, std::move(receipt)));
}

void show(Links links, NotPrinted receipt) {
    Log::line(receiptPrintNoticeComponent, QStringLiteral("⚠️ Receipt ") + receipt.receipt.invoiceNumber +
                                               QStringLiteral(" not printed: ") + receipt.reason);
    links.messages.showSnackBarFirst(notice(links, std::move(receipt)));
}

bool notPrintedOnTheSpooler(const ReceiptResult &result) {
    // `printed` must hold an explicit false. An empty value does not match, unlike in
    // printReceiptAgain(), where it is treated as not printed.
    return result.printed == std::optional<bool>(false) && !result.maybePrinted &&
           result.printer == ReceiptPrinterKindUsed::usb;
}

QString notPrintedReason(const ReceiptResult &result) {
    if (!result.reason.isEmpty())
        return result.reason;
    return receiptResultText(result, ReceiptWording::checkout);
}

} // namespace ReceiptPrintNotice
