#pragma once

#include "core/models/closing_summaries.h"
#include "core/utils/json.h"

#include <QList>
#include <QString>
#include <optional>

// One day closing as the backend sends it: the live figures of a date (the invoices no stored
// closing includes yet) or a stored closing ("turnover"). Both come in the same shape. Every
// reader fails the whole record on a value of the wrong kind (JsonReadError), for optional keys
// too; integers are told from decimals.

// The totals; every key is optional and defaults to 0.
struct ClosingSummary {
    qint64 totalOrders = 0;
    qint64 paidOrders = 0; // the invoices the closing covers
    qint64 canceledOrders = 0;
    double totalRevenue = 0.0; // gross
    double totalTax = 0.0;
    double averageOrder = 0.0;
    double canceledValue = 0.0;
    double voucherSalesTotal = 0.0;
    qint64 voucherSalesCount = 0;
    double voucherRedeemedTotal = 0.0;

    double netRevenue() const { return totalRevenue - totalTax; }

    static ClosingSummary fromJson(JsonValue json);
};

// A special booking (own consumption, breakage, tastings, deposits...); the amount may be negative.
struct ClosingSpecialTransaction {
    double amount = 0.0;
    QString category;

    static ClosingSpecialTransaction fromJson(JsonValue json);
};

// One payment method of the closing as the screen shows it.
struct RevenueByPayment {
    QString paymentMethod;
    qint64 count = 0;
    double amount = 0.0; // may be negative
    bool isCash = false;
    bool isCard = false;
    std::optional<QString> icon;

    static RevenueByPayment fromJson(JsonValue json);
};

struct ClosingData {
    QString date;
    std::optional<QString> fromDate;
    std::optional<QString> toDate;
    ClosingSummary summary;
    QList<RevenueByPayment> revenueByPayment;       // the screen's payment lines
    QList<ClosingPaymentSummary> paymentSummary;    // the receipt's payment lines
    QList<ClosingCategorySummary> categorySummary;
    QList<ClosingStaffSummary> staffSummary;
    QList<ClosingTaxSummary> taxSummary;
    QList<ClosingSpecialTransaction> specialTransactions;

    bool hasOpenInvoices() const { return summary.paidOrders > 0; }

    static ClosingData fromJson(JsonValue json);
};
