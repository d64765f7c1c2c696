#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

// The system print dialog for one PDF document. Completes when the dialog is done, whether the
// user printed or cancelled.
class PdfPrintDialog {
public:
    virtual ~PdfPrintDialog() = default;
    virtual QCoro::Task<> printPdf(QByteArray pdf, QString documentName) = 0;
};
