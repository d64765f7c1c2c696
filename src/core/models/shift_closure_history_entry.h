#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>

// One stored shift closure in the branch's history list. Read strictly (JsonReadError).
struct ShiftClosureHistoryEntry {
    QString id; // key of the stored shift closure's detail
    QString date;
    QString createdAt; // ISO 8601 as the backend wrote it
    double totalRevenue = 0.0;
    qint64 totalOrders = 0;
    QStringList staffNames; // each element in its text form; empty when absent

    // "fromDate", "toDate", "totalCanceledOrders" and "totalCanceledAmount" are checked for their
    // kind but not kept.
    static ShiftClosureHistoryEntry fromJson(JsonValue json);
    // The reply of the history request: its "closures" list; one bad entry fails the list.
    static QList<ShiftClosureHistoryEntry> listFromReply(JsonValue reply);
};
