/*
 * Prints a customer receipt and words the outcome for the screen. printCustomerReceipt hands
 * routePrintJob one layout per printer kind, and the layout that runs notes its kind in a shared
 * value. That kind, the printer's name and the job's verdict make up the ReceiptResult, which
 * receiptResultText turns into a German message, plain or marked with a symbol.
 */
#include "core/services/document_printing.h"

#include "core/services/printing_context.h"
#include "core/services/sunmi_printer_service.h"
#include "core/services/usb_printer_service.h"

#include <memory>

namespace {

struct ReceiptTexts {
    QString printed;
    QString failed;
};

// The network kind leaves the switch for the last return. Without a default label the compiler can
// warn when a new kind is not handled.
ReceiptTexts checkoutTexts(ReceiptPrinterKindUsed printer) {
    switch (printer) {
    case ReceiptPrinterKindUsed::sunmi:
        return {QStringLiteral("Bon wurde gedruckt (Sunmi)"), QStringLiteral("Sunmi Druckfehler")};
    case ReceiptPrinterKindUsed::usb:
        return {QStringLiteral("Bon wurde gedruckt (USB)"), QStringLiteral("USB Druckfehler")};
    case ReceiptPrinterKindUsed::bluetooth:
        return {QStringLiteral("Bluetooth Druck gesendet"), QStringLiteral("Bluetooth Druckfehler")};
    case ReceiptPrinterKindUsed::network:
        break;
    }
    return {QStringLiteral("Bon wurde gedruckt"), QStringLiteral("Druckfehler - Drucker nicht erreichbar")};
}

// Kept apart from checkoutTexts because the wordings differ by more than the symbol: a Bluetooth
// success reads "Bluetooth Druck gesendet" there and "Bon wurde gedruckt (Bluetooth)" here.
ReceiptTexts markedTexts(ReceiptPrinterKindUsed printer) {
    switch (printer) {
    case ReceiptPrinterKindUsed::sunmi:
        return {QStringLiteral("✅ Bon wurde gedruckt (Sunmi)"), QStringLiteral("❌ Sunmi Druckfehler")};
    case ReceiptPrinterKindUsed::usb:
        return {QStringLiteral("✅ Bon wurde gedruckt (USB)"), QStringLiteral("❌ USB Druckfehler")};
    case ReceiptPrinterKindUsed::bluetooth:
        return {QStringLiteral("✅ Bon wurde gedruckt (Bluetooth)"), QStringLiteral("❌ Bluetooth Druckfehler")};
    case ReceiptPrinterKindUsed::network:
        break;
    }
    return {QStringLiteral("✅ Bon wurde gedruckt"), QStringLiteral("❌ Druckfehler - Drucker nicht erreichbar")};
}

} // namespace

QCoro::Task<ReceiptResult> printCustomerReceipt(PrintOutput job, CustomerReceipt receipt, ReceiptTarget target) {
    // The layout that runs names the printer; none runs when the Bluetooth test page went.
    auto used = std::make_shared<ReceiptPrinterKindUsed>(ReceiptPrinterKindUsed::bluetooth);
    const bool voucherSale = target.route == ReceiptRoute::voucherSale;
    PrintJobLayouts layouts;
    layouts.sunmi = [receipt, used](SunmiPrinterService &sunmi) {
        *used = ReceiptPrinterKindUsed::sunmi;
        return sunmi.printReceipt(receipt);
    };
    layouts.usb = [receipt, used, model = target.windowsModel](UsbPrinterService &usb, PrinterModel localModel,
                                                               std::shared_ptr<SpoolerWait> spooler) {
        *used = ReceiptPrinterKindUsed::usb;
        // A model given by the target wins; only without one does the model passed in by the
        // routing apply.
        return usb.printReceipt(receipt, model.value_or(localModel), std::move(spooler));
    };
    // A voucher sale's screen says nothing of a failed network print; the result still tells
    // the truth, for the road that hands over a sale found late.
    layouts.network = [receipt, used](const PrinterService &network) {
        *used = ReceiptPrinterKindUsed::network;
        return network.printReceipt(receipt);
    };
    const PrintJobKind kind = voucherSale ? PrintJobKind::voucherReceipt : PrintJobKind::receipt;
    ReceiptResult result;
    // The job is copied here, not moved, because its printer name and verdict are read after the
    // await.
    result.printed = co_await routePrintJob(job, kind, std::move(target.backend), std::move(layouts));
    result.printer = *used;
    result.printerName = job.printer();
    // No value means no printer, true means printed, false means failed. Only a false result takes
    // a verdict and reason from the job.
    if (result.printed && !*result.printed) {
        result.maybePrinted = job.verdict().paper == SpoolerVerdict::Paper::maybePrinted;
        result.reason = job.verdict().reason;
    }
    co_return result;
}

QString receiptResultText(const ReceiptResult &result, ReceiptWording wording) {
    const bool marked = wording == ReceiptWording::marked;
    // This check comes first because *result.printed is read further down. The maybe-printed case
    // must come before the failure text, since its result is false too and a plain failure would
    // invite a second print.
    if (!result.printed)
        return marked ? QStringLiteral("⚠️ Kein Drucker konfiguriert") : QStringLiteral("Kein Drucker konfiguriert");
    if (result.maybePrinted)
        return (marked ? QStringLiteral("⚠️ ") : QString()) + maybePrintedText(result.printerName, QStringLiteral("den Bon"));
    const ReceiptTexts texts = marked ? markedTexts(result.printer) : checkoutTexts(result.printer);
    if (*result.printed)
        return texts.printed;
    // A USB failure with the reason "Papier leer" reads "USB Druckfehler: Papier leer".
    return result.reason.isEmpty() ? texts.failed : texts.failed + QStringLiteral(": ") + result.reason;
}

// The document is the object of the sentence, so it is passed with its article in the accusative,
// such as "den Bon".
QString maybePrintedText(const QString &printerName, const QString &document) {
    const QString printer = printerName.isEmpty() ? QStringLiteral("Der Drucker") : printerName;
    return printer + QStringLiteral(" hat ") + document +
           QStringLiteral(" vielleicht schon – bitte am Drucker prüfen, bevor Sie erneut drucken");
}
