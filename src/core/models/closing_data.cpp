/*
 * Reads a day closing from the backend's JSON into plain records. ClosingData::fromJson drives it:
 * it takes the date and the summary object, then hands each array to readList, which calls the
 * record's own fromJson per element. Nothing is caught on the way, so one bad element in any list
 * fails the whole closing.
 */
#include "core/models/closing_data.h"

#include "core/models/model_json.h"

using namespace ModelJson;

ClosingSummary ClosingSummary::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("ClosingSummary"));
    ClosingSummary summary;
    // Counts go through the integer reader and money through the double reader, so a count sent as
    // a decimal is an error rather than rounded.
    summary.totalOrders = r.optionalInt(QStringLiteral("totalOrders"));
    summary.paidOrders = r.optionalInt(QStringLiteral("paidOrders"));
    summary.canceledOrders = r.optionalInt(QStringLiteral("canceledOrders"));
    summary.totalRevenue = r.optionalDouble(QStringLiteral("totalRevenue"));
    summary.totalTax = r.optionalDouble(QStringLiteral("totalTax"));
    summary.averageOrder = r.optionalDouble(QStringLiteral("averageOrder"));
    summary.canceledValue = r.optionalDouble(QStringLiteral("canceledValue"));
    summary.voucherSalesTotal = r.optionalDouble(QStringLiteral("voucherSalesTotal"));
    summary.voucherSalesCount = r.optionalInt(QStringLiteral("voucherSalesCount"));
    summary.voucherRedeemedTotal = r.optionalDouble(QStringLiteral("voucherRedeemedTotal"));
    return summary;
}

ClosingSpecialTransaction ClosingSpecialTransaction::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("ClosingSpecialTransaction"));
    // Checked for their kind only: the screen does not use them.
    for (const char *key : {"type", "description", "createdAt", "createdBy"})
        r.nullableString(QString::fromLatin1(key));
    // Filled by position: the values must stay in the order in which the struct declares its
    // members. The amount must be present, the category may be missing.
    return {r.requireDouble(QStringLiteral("amount")), r.optionalString(QStringLiteral("category"))};
}

RevenueByPayment RevenueByPayment::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("RevenueByPayment"));
    RevenueByPayment payment;
    // Name, count and amount must be there, while the two flags and the icon may be missing.
    payment.paymentMethod = r.requireString(QStringLiteral("paymentMethod"));
    payment.count = r.requireInt(QStringLiteral("count"));
    payment.amount = r.requireDouble(QStringLiteral("amount"));
    payment.isCash = r.optionalBool(QStringLiteral("isCash"));
    payment.isCard = r.optionalBool(QStringLiteral("isCard"));
    payment.icon = r.nullableString(QStringLiteral("icon"));
    return payment;
}

ClosingData ClosingData::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("ClosingData"));
    ClosingData data;
    data.date = r.requireString(QStringLiteral("date"));
    data.fromDate = r.nullableString(QStringLiteral("fromDate"));
    data.toDate = r.nullableString(QStringLiteral("toDate"));
    // The object itself must be present although each key in it is optional: an empty object gives
    // a summary of zeros, a missing one fails the read.
    data.summary = ClosingSummary::fromJson(r.requireObject(QStringLiteral("summary")));
    data.revenueByPayment = readList<RevenueByPayment>(r.optionalArray(QStringLiteral("revenueByPayment")));
    // Entries here are more lenient than those of revenueByPayment: ClosingPaymentSummary fills a
    // missing name, count or amount with a default instead of failing.
    data.paymentSummary = readList<ClosingPaymentSummary>(r.optionalArray(QStringLiteral("paymentSummary")));
    data.categorySummary = readList<ClosingCategorySummary>(r.optionalArray(QStringLiteral("categorySummary")));
    data.staffSummary = readList<ClosingStaffSummary>(r.optionalArray(QStringLiteral("staffSummary")));
    data.taxSummary = readList<ClosingTaxSummary>(r.optionalArray(QStringLiteral("taxSummary")));
    data.specialTransactions =
        readList<ClosingSpecialTransaction>(r.optionalArray(QStringLiteral("specialTransactions")));
    return data;
}
