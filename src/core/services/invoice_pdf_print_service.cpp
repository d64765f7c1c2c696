/*
 * Loads an invoice's PDF and passes it to the print dialog. A missing number or an empty reply
 * ends the print with an InvoicePrintError before the dialog opens.
 */
#include "core/services/invoice_pdf_print_service.h"

#include "core/network/api_client.h"
#include "core/platform/pdf_print_dialog.h"

#include <QUrl>

// The number "R 1/2" gives "/api/invoice/R%201%2F2/pdf".
QString InvoicePdfPrintService::pdfPath(const QString &trimmedNumber) {
    // Everything but the unreserved characters is encoded, so a "/", "?" or "#" in a number
    // stays inside its segment.
    return QStringLiteral("/api/invoice/") + QString::fromLatin1(QUrl::toPercentEncoding(trimmedNumber)) +
           QStringLiteral("/pdf");
}

QCoro::Task<> InvoicePdfPrintService::printInvoice(QString invoiceNumber) {
    const QString number = invoiceNumber.trimmed();
    // "N/A" is what readInvoiceReceipt puts in for a missing number, so it counts as none and no
    // request is sent.
    if (number.isEmpty() || number == QStringLiteral("N/A"))
        throw InvoicePrintError(QStringLiteral("Keine Rechnungsnummer vorhanden"));
    ApiClient::Options options;
    options.headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/pdf")));
    const HttpReply reply = co_await _apiClient.get(pdfPath(number), {}, options);
    if (reply.body.isEmpty())
        throw InvoicePrintError(QStringLiteral("PDF konnte nicht geladen werden"));
    co_await _printDialog.printPdf(reply.body, QStringLiteral("Rechnung-") + number + QStringLiteral(".pdf"));
}
