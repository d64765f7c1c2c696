#pragma once

#include "core/platform/pdf_print_dialog.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// The system print dialog, for tests: writes down each document's name (and, when asked, its
// bytes) in lists the test owns, so they outlive a dialog handed to the app; the user "cancels"
// every time.
class RecordingPrintDialog final : public PdfPrintDialog {
public:
    explicit RecordingPrintDialog(QStringList *names, QList<QByteArray> *pdfs = nullptr)
        : _names(names), _pdfs(pdfs) {}

    QCoro::Task<> printPdf(QByteArray pdf, QString documentName) override {
        _names->append(documentName);
        if (_pdfs)
            _pdfs->append(pdf);
        co_return;
    }

private:
    QStringList *_names;
    QList<QByteArray> *_pdfs;
};
