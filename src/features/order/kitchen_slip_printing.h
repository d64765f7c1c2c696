#pragma once

#include "core/models/catalogue_data.h"
#include "core/models/pos_settings.h"
#include "core/services/printing/receipt_item.h"
#include "features/order/local_cart_item.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>

class AppServices;

// Printing of kitchen, bar and cancellation slips. Each call takes what it prints by value and
// reaches only the app's services, so it may go on after the order screen has closed.
namespace KitchenSlipPrinting {

// What every slip of one seat carries besides its lines.
struct SlipContext {
    QString staffName;
    QString tableName;
    bool showTableName = true; // false in kiosk mode
};

// The kitchen and bar slips of `lines`: their exact quantities when `useExactQuantities`, else
// their unprinted units; deposit articles never. Both stations print at once. True when every slip
// printed or there was none to print (a station without a printer prints nothing and is no
// failure); never throws.
QCoro::Task<bool> printKitchenSlips(AppServices &services, POSSettings settings, QList<LocalCartItem> lines,
                                    SlipContext context, bool useExactQuantities);

// The combined STORNO slips of removed printed units: straight to the branch's network printers
// of freshly loaded POS settings, kitchen first, then bar; a station without a printer prints
// nothing. False when a slip that should print did not (or anything failed).
QCoro::Task<bool> printCombinedCancellation(AppServices &services, QString branchId, QList<LocalCartItem> cancelled,
                                            SlipContext context);

// The STORNO slips of a full cancellation: the printed units of each line, through the printer
// choice, kitchen and bar printers standing in for each other. Failures are only logged.
QCoro::Task<> printFullCancellation(AppServices &services, QString branchId, QList<LocalCartItem> lines,
                                    SlipContext context);

// The staff name of cancellation slips: the current staff member's, else "POS User".
QCoro::Task<QString> cancellationStaffName(AppServices &services);

} // namespace KitchenSlipPrinting
