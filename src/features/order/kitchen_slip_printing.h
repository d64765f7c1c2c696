#pragma once

#include "core/models/pos_settings.h"
#include "core/services/document_printing.h"
#include "core/services/slip_failure_notice.h"
#include "core/services/station_slips.h"
#include "features/order/local_cart_item.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class AppServices;

// The order screen's kitchen, bar and cancellation slips, through the one slip path
// (`StationSlips`) with the order screen's rules: exactly 20 % goes to the bar, both stations
// print at once. Each call takes what it prints by value and reaches only the app's services, so
// it may go on after the order screen has closed.
namespace KitchenSlipPrinting {

// One station's slip of a send and how it ended, with the cart lines it carried (each with the
// units it carried).
struct StationSlip : StationSlips::StationResult {
    QList<LocalCartItem> carried;
};

// The slips of one send, station by station. Units count as printed station by station: those of
// a slip that printed or that the printer may hold, of a station without a printer (nothing to
// print there) and deposit articles (never on a slip); those of a slip that failed stay unprinted.
struct SlipRun {
    QList<StationSlip> stations; // one per station with lines
    bool broken = false;         // the run itself failed: nothing counts as printed

    bool allPrinted() const;
    QList<StationSlip> failed() const;
    QList<StationSlip> maybePrinted() const;
    // `sent` (the send list the run printed from) less the lines of the slips that did not print.
    QList<LocalCartItem> printedOf(const QList<LocalCartItem> &sent) const;
};

// The kitchen and bar slips of `lines`: their exact quantities when `useExactQuantities`, else
// their unprinted units; deposit articles never. The slips are one output of their own. Never throws.
QCoro::Task<SlipRun> printKitchenSlips(AppServices &services, POSSettings settings, QList<LocalCartItem> lines,
                                       StationSlips::Header header, bool useExactQuantities);

// The combined STORNO slips of removed printed units: straight to the branch's network printers
// of freshly loaded POS settings, kitchen first, then bar; a station without a printer prints
// nothing. False when a slip that should print did not (or anything failed).
QCoro::Task<bool> printCombinedCancellation(AppServices &services, QString branchId, QList<LocalCartItem> cancelled,
                                            StationSlips::Header header);

// The STORNO slips of a full cancellation: the printed units of each line, through the printer
// choice, kitchen and bar printers standing in for each other. Failures are only logged.
QCoro::Task<> printFullCancellation(AppServices &services, QString branchId, QList<LocalCartItem> lines,
                                    StationSlips::Header header);

} // namespace KitchenSlipPrinting
