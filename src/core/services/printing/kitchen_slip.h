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

// Product and side names on a slip are cut to this many characters, the last one "…": two lines
// of the widest slip, more than any real name needs. A name of thousands of characters from a
// broken back office would otherwise run on for a metre of paper. Notes stay whole.
inline constexpr int slipNameLimit = 80;
QString slipName(const QString &name);

// The complete ESC/POS job of a slip (preamble to cut), for the network printer and the printer
// installed in Windows alike; the profile sets the width of the rules.
QByteArray buildKitchenSlipJob(const KitchenSlip &slip, const PrinterProfile &profile);
