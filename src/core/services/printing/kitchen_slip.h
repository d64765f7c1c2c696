#pragma once

#include "core/services/printing/printer_profile.h"
#include "core/services/printing/receipt_item.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// What the kitchen or the bar reads: table, staff, time and the items with notes and sides, no
// prices. The title names the job for the log only; the slip shows just whether it cancels.
struct KitchenSlip {
    QList<ReceiptItem> items;
    QString staffName;
    QString tableName;
    QDateTime time;
    QString title;
    bool showTableName = true;

    // A cancellation slip is one whose title holds "STORNO" in any case.
    bool isCancellation() const;
};

// The complete ESC/POS job of a slip (preamble to cut), for the network printer and the printer
// installed in Windows alike; the profile sets the width of the rules.
QByteArray buildKitchenSlipJob(const KitchenSlip &slip, const PrinterProfile &profile);
