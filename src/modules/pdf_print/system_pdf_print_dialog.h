#pragma once

#include "core/platform/pdf_print_dialog.h"

// QPrintDialog over a QtPdf document: opened without blocking the event loop; when the user
// accepts, each page is rendered onto the chosen printer at its resolution.
class SystemPdfPrintDialog final : public PdfPrintDialog {
public:
    QCoro::Task<> printPdf(QByteArray pdf, QString documentName) override;
};
