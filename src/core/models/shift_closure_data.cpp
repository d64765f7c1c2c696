/*
 * Reads a shift closure from the backend's reply. ShiftClosureData::fromJson takes the dates,
 * passes the required "summary" object to ShiftClosureSummary::fromJson and then fills the four
 * breakdown lists. Figures are kept as sent; nothing is added up here.
 */
#include "core/models/shift_closure_data.h"

#include "core/models/model_json.h"

using namespace ModelJson;

ShiftClosureSummary ShiftClosureSummary::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("ShiftClosureSummary"));
    ShiftClosureSummary summary;
    // The figures have no default: a missing one fails the closure, since a 0 in its place would
    // read like a shift without orders.
    summary.totalOrders = r.requireInt(QStringLiteral("totalOrders"));
    summary.paidOrders = r.requireInt(QStringLiteral("paidOrders"));
    summary.canceledOrders = r.requireInt(QStringLiteral("canceledOrders"));
    summary.totalRevenue = r.requireDouble(QStringLiteral("totalRevenue"));
    summary.totalTax = r.requireDouble(QStringLiteral("totalTax"));
    summary.totalTips = r.requireDouble(QStringLiteral("totalTips"));
    summary.canceledValue = r.requireDouble(QStringLiteral("canceledValue"));
    r.requireDouble(QStringLiteral("averageOrder")); // required, but nothing shows it
    return summary;
}

ShiftClosureData ShiftClosureData::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("ShiftClosureData"));
    ShiftClosureData data;
    data.date = r.requireString(QStringLiteral("date"));
    data.fromDate = r.nullableString(QStringLiteral("fromDate"));
    data.toDate = r.nullableString(QStringLiteral("toDate"));
    data.summary = ShiftClosureSummary::fromJson(r.requireObject(QStringLiteral("summary")));
    // A breakdown may be absent and then gives an empty list, so a closure without staff figures
    // still loads. Entries that are sent are each parsed.
    data.paymentSummary =
        readList<ClosingPaymentSummary>(r.optionalArray(QStringLiteral("paymentSummary")));
    data.categorySummary =
        readList<ClosingCategorySummary>(r.optionalArray(QStringLiteral("categorySummary")));
    data.staffSummary =
        readList<ClosingStaffSummary>(r.optionalArray(QStringLiteral("staffSummary")));
    data.taxSummary = readList<ClosingTaxSummary>(r.optionalArray(QStringLiteral("taxSummary")));
    return data;
}
