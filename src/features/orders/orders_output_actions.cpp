// An invoice handed out again from the order history: the customer receipt reprinted from the
// stored invoice, the A4 invoice through the system print dialog, and the digital receipt link
// through the share sheet. None of them changes the screen; each ends in a toast while the
// screen is shown and in a console line when it fails.
#include "features/orders/orders_screen_state.h"

#include "core/app_services.h"
#include "core/config/api_config.h"
#include "core/error/caught_error_text.h"
#include "core/network/api_client.h"
#include "core/platform/share_sheet.h"
#include "core/services/document_printing.h"
#include "core/services/invoice_pdf_print_service.h"
#include "core/services/receipt_link.h"
#include "core/services/receipt_print_notice.h"
#include "core/utils/log.h"
#include "core/services/order_reprint.h"

namespace {

const QString ordersOutputActionsComponent = QStringLiteral("OrdersScreen");

} // namespace

// Of `order` only the id counts: what is printed is built from a fresh read of the stored invoice,
// so an old copy in the detail cannot put stale figures on paper. The print result is then tested
// in a fixed order: `maybePrinted` first, then an empty `printed`, then its value.
QCoro::Task<> OrdersScreenState::printReceipt(AppServices &app, Order order, QPointer<OrdersScreenState> screen) {
    try {
        const HttpReply reply = co_await app.apiClient().get(OrderReprint::path(order.id));
        const OrderReprint::Job job = OrderReprint::build(reply.data, app.clock().now());
        ReceiptTarget target;
        target.backend = job.printer;
        // The copy has to be taken here, because the print call below moves `target` away and the
        // notice still needs the same target afterwards.
        const ReceiptTarget again = target;
        const PrintOutput output(app.printing());
        const ReceiptResult result = co_await printCustomerReceipt(output, job.receipt, std::move(target));
        // An uncertain print ends here without a toast. The notice is given no screen, so unlike
        // the toasts it does not depend on this one still being shown.
        if (result.maybePrinted) {
            Log::line(ordersOutputActionsComponent, QStringLiteral("Reprint of ") + job.receipt.invoiceNumber +
                                                        QStringLiteral(": the printer may hold it"));
            ReceiptPrintNotice::show({app.messages(), app.printing(), app.jobs()},
                                     ReceiptPrintNotice::MaybePrinted{job.receipt, again, result.printerName});
            co_return;
        }
        // `printed` has three states: empty gives the warning here, false an error toast and true
        // a success toast. This test must stay before the dereference below.
        if (!result.printed) {
            Log::line(ordersOutputActionsComponent, QStringLiteral("Reprint of ") + job.receipt.invoiceNumber +
                                     QStringLiteral(": no printer configured"));
            toast(app, screen, receiptResultText(result, ReceiptWording::marked), ToastType::Warning);
            co_return;
        }
        const bool printed = *result.printed;
        Log::line(ordersOutputActionsComponent, QStringLiteral("Reprint of ") + job.receipt.invoiceNumber +
                                 (printed ? QStringLiteral(": printed") : QStringLiteral(": not printed")));
        toast(app, screen, receiptResultText(result, ReceiptWording::marked), printed ? ToastType::Success : ToastType::Error);
    } catch (...) {
        // The read, the building of the job and the printing all end up here, so a failure at any
        // step gives one log line and one toast and does not leave the coroutine.
        const QString text = caughtErrorText(std::current_exception());
        Log::line(ordersOutputActionsComponent, QStringLiteral("Error printing receipt: ") + text);
        toast(app, screen, QStringLiteral("Fehler beim Drucken: ") + text, ToastType::Error);
    }
}

QCoro::Task<> OrdersScreenState::printInvoicePdf(AppServices &app, Order order, QPointer<OrdersScreenState> screen) {
    try {
        // The service lives in the coroutine's frame and so outlasts the wait for it. A return
        // without an exception is what counts as success; it speaks for the handover, not for
        // paper.
        InvoicePdfPrintService service(app.apiClient(), app.pdfPrintDialog());
        co_await service.printInvoice(order.invoiceNumber);
        toast(app, screen, QStringLiteral("A4 Rechnung wurde an den Systemdruck übergeben"), ToastType::Success);
    } catch (...) {
        const QString text = caughtErrorText(std::current_exception());
        Log::line(ordersOutputActionsComponent, QStringLiteral("Error printing A4 invoice PDF: ") + text);
        toast(app, screen, QStringLiteral("Fehler beim A4-Druck: ") + text, ToastType::Error);
    }
}

QCoro::Task<> OrdersScreenState::shareDigitalReceipt(AppServices &app, Order order,
                                                      QPointer<OrdersScreenState> screen) {
    try {
        // The key signs the link; it is never part of a log line or of what QML sees.
        const QString &key = app.settings().receiptSigningKey;
        // Thrown inside the try, so a missing key gets the same log line and toast as a failed
        // share, and no link is built with an empty key.
        if (key.isEmpty())
            throw ReceiptLink::ShareError(QStringLiteral("Kein Schlüssel für digitale Rechnungen konfiguriert"));
        // The address and its signature must be made from the same number, so both take this one.
        // The full number below goes only into the message and subject.
        const QString number = order.invoiceNumber;
        const QString link =
            ReceiptLink::buildReceiptUrl(app.apiConfig().baseUrl(), number, ReceiptLink::signature(number, key));
        const QString fullNumber = order.fullInvoiceNumber();
        co_await app.shareSheet().share(ReceiptLink::message(fullNumber, link), ReceiptLink::subject(fullNumber));
        // Shared or not: the sheet has closed.
        toast(app, screen, QStringLiteral("✅ Rechnung wurde geteilt"), ToastType::Success);
    } catch (...) {
        const QString text = caughtErrorText(std::current_exception());
        Log::line(ordersOutputActionsComponent, QStringLiteral("Error sharing receipt: ") + text);
        toast(app, screen, QStringLiteral("Fehler beim Teilen: ") + text, ToastType::Error);
    }
}
