#pragma once

#include "core/models/closing_summaries.h"
#include "core/utils/json.h"

#include <QList>
#include <QString>
#include <optional>

// One stored shift closure: the closing report of chosen staff members, computed and stored by
// the backend. Read strictly (JsonReadError): a missing required key, or any value of another
// kind, fails the whole record; integers are told from decimals.

// The totals. Every key is required; "averageOrder" must be a number but is not kept.
struct ShiftClosureSummary {
    qint64 totalOrders = 0;
    qint64 paidOrders = 0;
    qint64 canceledOrders = 0;
    double totalRevenue = 0.0;
    double totalTax = 0.0;
    double totalTips = 0.0;
    double canceledValue = 0.0;

    static ShiftClosureSummary fromJson(JsonValue json);
};

struct ShiftClosureData {
    QString date;
    std::optional<QString> fromDate;
    std::optional<QString> toDate;
    ShiftClosureSummary summary;
    // Absent or null lists are empty.
    QList<ClosingPaymentSummary> paymentSummary;
    QList<ClosingCategorySummary> categorySummary;
    QList<ClosingStaffSummary> staffSummary;
    QList<ClosingTaxSummary> taxSummary;

    static ShiftClosureData fromJson(JsonValue json);
};
