#pragma once

#include "core/utils/json.h"

#include <QString>
#include <QtGlobal>

// The figures of a day closing or shift closure that the back office hands to the printers.
// fromJson reads one object of the backend's closing data: a missing or null key takes its
// default, a value of another type fails the read (JsonReadError).

struct ClosingTotals {
    double totalRevenue = 0.0;
    double totalTax = 0.0;
    double totalTips = 0.0; // the day closing passes 0
    qint64 totalOrders = 0;
    qint64 canceledOrders = 0;
    double canceledValue = 0.0;
};

struct ClosingPaymentSummary {
    QString paymentMethodName;
    qint64 orderCount = 0;
    double totalAmount = 0.0;

    // "paymentMethodName" or else "paymentMethod", "orderCount" or else "count",
    // "totalAmount" or else "amount".
    static ClosingPaymentSummary fromJson(const Json &json);
};

struct ClosingTaxSummary {
    double rate = 0.0; // percent
    double amount = 0.0;

    static ClosingTaxSummary fromJson(const Json &json);
};

struct ClosingStaffSummary {
    QString staffName;
    qint64 orderCount = 0;
    double totalRevenue = 0.0;

    static ClosingStaffSummary fromJson(const Json &json);
};

struct ClosingCategorySummary {
    QString categoryName;
    qint64 totalQuantity = 0;
    double totalRevenue = 0.0;

    static ClosingCategorySummary fromJson(const Json &json);
};
