#pragma once

#include <QCoroTask>
#include <QString>
#include <stdexcept>

class ApiClient;
class PdfPrintDialog;

// An invoice that cannot be printed: no number, or no PDF from the backend.
class InvoicePrintError : public std::runtime_error {
public:
    explicit InvoicePrintError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Fetches the A4 PDF of an invoice from the backend and hands it to the system print dialog.
// Made per print; both references must outlive the print.
class InvoicePdfPrintService {
public:
    InvoicePdfPrintService(ApiClient &apiClient, PdfPrintDialog &printDialog)
        : _apiClient(apiClient), _printDialog(printDialog) {}

    // Completes when the dialog is done (printed or cancelled). Throws InvoicePrintError
    // ("Keine Rechnungsnummer vorhanden", "PDF konnte nicht geladen werden") or the client's
    // RequestFailure.
    QCoro::Task<> printInvoice(QString invoiceNumber);

    // "/api/invoice/<number>/pdf" with the number as one encoded path segment.
    static QString pdfPath(const QString &trimmedNumber);

private:
    ApiClient &_apiClient;
    PdfPrintDialog &_printDialog;
};
