/*
 * Prints a PDF held in memory after the user confirms the system's print dialog. The document is
 * loaded and checked first, so unreadable data throws before a dialog appears. Accepting it sends
 * the pages as images to the chosen printer; cancelling ends the task without an error.
 */
#include "modules/pdf_print/system_pdf_print_dialog.h"

#include "core/utils/signal_wait.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>
#include <stdexcept>

namespace {

void printDocument(QPdfDocument &document, QPrinter &printer) {
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("Drucker konnte nicht geöffnet werden");
    for (int page = 0; page < document.pageCount(); ++page) {
        // The printer starts on its first page, so three pages need only two breaks.
        if (page > 0)
            printer.newPage();
        const QRect target = painter.viewport();
        QSizeF pageSize = document.pagePointSize(page);
        // Enlarges or shrinks the page to fit the printable area: 600 x 800 points in 4800 x 4800
        // pixels become 3600 x 4800.
        pageSize.scale(target.size(), Qt::KeepAspectRatio);
        const QImage image = document.render(page, pageSize.toSize());
        painter.drawImage(QPoint(0, 0), image);
    }
    painter.end();
}

} // namespace

QCoro::Task<> SystemPdfPrintDialog::printPdf(QByteArray pdf, QString documentName) {
    // The document reads from this buffer, so the buffer is declared first and released after it.
    auto buffer = std::make_shared<QBuffer>();
    buffer->setData(pdf);
    buffer->open(QIODevice::ReadOnly);
    auto document = std::make_shared<QPdfDocument>();
    document->load(buffer.get());
    if (document->status() != QPdfDocument::Status::Ready)
        throw std::runtime_error("PDF konnte nicht gelesen werden");

    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(documentName);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setFromTo(1, document->pageCount());
    LaterDeleted<QPrintDialog> dialog(new QPrintDialog(printer.get()));
    dialog->setWindowTitle(documentName);
    dialog->open();
    co_await nextSignal(dialog.get(), std::nullopt, &QDialog::finished);
    if (dialog->result() == QDialog::Accepted)
        printDocument(*document, *printer);
}
