#pragma once

#include "core/models/closing_data.h"
#include "core/models/shift_closure_data.h"
#include "core/services/print_job_routing.h"
#include "core/services/printing/closing_report.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class PrintingContext;

// Printing a closing (the day closing's "TAGESABSCHLUSS", the shift closure's "ZWISCHENABSCHLUSS")
// on the first printer the station's printer selection offers. Shared by both closing screens.
namespace ClosingReceiptPrinting {

inline const QString noPrinterText = QStringLiteral("Kein Drucker verfügbar");
inline const QString printFailedPrefix = QStringLiteral("Druck fehlgeschlagen: ");

// The receipt's contents: the closing's payment ("paymentSummary"), VAT, staff and category lines
// in their order, its date and period as the backend wrote them, and its totals with `tips`. The
// branch name is left to the print.
ClosingReport reportFor(const ClosingData &closing, const QString &title, double tips);
// The same for a stored shift closure; its paid-order count is not printed.
ClosingReport reportFor(const ShiftClosureData &closure, const QString &title, double tips);

// The branch details' "printer" object as the job's backend printer ("port" cut to a whole number,
// 9100 when missing). Throws when "printer" is there but no object, or a value has the wrong kind.
BackendPrinterValues backendPrinterOf(const std::optional<Json> &branchDetails);

// Prints a closing report (its title and tips as the caller set them) for the branch whose
// details are given (none when they could not be loaded): its name and backend printer come from
// them ("printer" object; "port" 9100 when missing). Never throws: none when the print went out,
// otherwise the message the screen shows ("Kein Drucker verfügbar" when no printer took it or it
// reported failure, "Druck fehlgeschlagen: …" for any other error, and for a report the printer
// may hold "KassenDrucker hat den Bericht vielleicht schon – bitte am Drucker prüfen, …").
QCoro::Task<std::optional<QString>> printClosingReceipt(PrintingContext &printing,
                                                        std::optional<Json> branchDetails, ClosingReport report);

} // namespace ClosingReceiptPrinting
