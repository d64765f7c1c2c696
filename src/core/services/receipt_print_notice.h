#pragma once

#include "core/services/document_printing.h"
#include "core/services/printing/customer_receipt.h"

#include <QString>

class JobRunner;
class MessageCenter;
class PrintingContext;
struct SnackBar;

// A customer receipt that the printer may hold (its spooler could not tell whether it printed),
// told to staff in a message that stays until they confirm it or print the receipt again from
// it: it names the printer and asks staff to look there first. The till never prints such a
// receipt again by itself; "Erneut drucken" prints it once more on purpose, as an output of its
// own, and tells how that went.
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

// "Bon möglicherweise gedruckt": the receipt's number and "KassenDrucker hat den Bon vielleicht
// schon – bitte am Drucker prüfen, bevor Sie erneut drucken", with "Erneut drucken".
SnackBar notice(Links links, MaybePrinted receipt);
// Shows it at once, whatever screen is shown.
void show(Links links, MaybePrinted receipt);

} // namespace ReceiptPrintNotice
