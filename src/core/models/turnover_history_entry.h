#pragma once

#include "core/utils/json.h"

#include <QList>
#include <QString>
#include <optional>

// One stored day closing in the branch's history list.
struct TurnoverHistoryEntry {
    QString id; // key of the stored closing's detail
    QString date;
    QString createdAt;
    std::optional<QString> fromDate;
    std::optional<QString> toDate;
    double totalRevenue = 0.0;
    qint64 totalOrders = 0;
    qint64 totalCanceledOrders = 0;
    QString staffName;           // who created it; empty when unknown
    QString status;              // "open" when the backend names none
    bool isAutomated = false;    // created by the backend itself

    bool isFinalized() const { return status == QLatin1String("finalized"); }

    // "totalCanceledAmount" is checked for its kind but not kept. Fails with JsonReadError.
    static TurnoverHistoryEntry fromJson(JsonValue json);
    // The reply of the history request: its "turnovers" list; one bad entry fails the list.
    static QList<TurnoverHistoryEntry> listFromReply(JsonValue reply);
};
