#pragma once

#include "core/services/document_printing.h"
#include "core/services/printing/customer_receipt.h"

#include <QString>

class JobRunner;
class MessageCenter;
class PrintingContext;
struct SnackBar;

// A customer receipt that did not reach the paper for sure, told to staff in a message that stays
// until they confirm it or print the receipt from it, whatever screen is shown:
// - one the printer may hold (its spooler could not tell whether it printed) names the printer and
//   asks staff to look there first; the till never prints it again by itself, "Erneut drucken"
//   prints it once more on purpose;
// - one the device's spooler did not print (withdrawn, or never handed over) says why and offers
//   "Bon drucken".
// Each tap prints the same receipt once more, as an output of its own, and tells how that went:
// printed, a toast; not printed or perhaps printed, the matching message again.
namespace ReceiptPrintNotice {

// What the message and its reprint use; all live for the run.
struct Links {
    MessageCenter &messages;
    PrintingContext &printing;
    JobRunner &jobs;
};

struct MaybePrinted {
    CustomerReceipt receipt;
    ReceiptTarget target;
    QString printerName; // as staff know it ("KassenDrucker")
};

struct NotPrinted {
    CustomerReceipt receipt;
    ReceiptTarget target;
    QString reason; // staff's words ("KassenDrucker ist nicht bereit: belegt")
};

// "Bon möglicherweise gedruckt": the receipt's number and "KassenDrucker hat den Bon vielleicht
// schon – bitte am Drucker prüfen, bevor Sie erneut drucken", with "Erneut drucken".
SnackBar notice(Links links, MaybePrinted receipt);
// "Bon nicht gedruckt": the receipt's number and the reason, with "Bon drucken".
SnackBar notice(Links links, NotPrinted receipt);
// Shows it at once, whatever screen is shown.
void show(Links links, MaybePrinted receipt);
void show(Links links, NotPrinted receipt);

// A receipt the device's spooler did not print (a result of the Windows or CUPS printer that
// is neither printed nor perhaps printed): it gets the "Bon nicht gedruckt" message rather than a
// toast. The other printers' failures stay toasts.
bool notPrintedOnTheSpooler(const ReceiptResult &result);
// Why a receipt did not print, in staff's words: its printer's reason, else the result's toast.
QString notPrintedReason(const ReceiptResult &result);

} // namespace ReceiptPrintNotice
