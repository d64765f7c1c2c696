// The module's root object: what the core loads on first use (PlatformModules).
#include "core/platform/platform_module_interfaces.h"
#include "modules/pdf_print/system_pdf_print_dialog.h"

#include <QObject>

class SystemPdfPrintModule final : public QObject, public PdfPrintModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KPOS_PDF_PRINT_MODULE_IID)
    Q_INTERFACES(PdfPrintModule)
public:
    std::unique_ptr<PdfPrintDialog> makePdfPrintDialog() override { return std::make_unique<SystemPdfPrintDialog>(); }
};

#include "system_pdf_print_module.moc"
