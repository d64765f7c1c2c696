/*
 * Turns the backend's history reply into entries: listFromReply takes the array under "closures"
 * and readList builds an entry from each element. The JsonReader throws at the first key that
 * breaks its rule, so a caller gets a complete entry or none.
 */
#include "core/models/shift_closure_history_entry.h"

#include "core/models/model_json.h"

using namespace ModelJson;

namespace {
// A list element as text: a string as it is, anything else as written in JSON.
QString textForm(JsonValue value) {
    // A string is taken without its JSON quotes. Other kinds go through dump, so the number 12
    // becomes "12" and does not fail the entry.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromUtf8(JsonText::dump(value));
}
} // namespace

ShiftClosureHistoryEntry ShiftClosureHistoryEntry::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("ShiftClosureHistoryEntry"));
    ShiftClosureHistoryEntry entry;
    entry.id = r.requireString(QStringLiteral("id"));
    entry.date = r.requireString(QStringLiteral("date"));
    entry.createdAt = r.requireString(QStringLiteral("createdAt"));
    entry.totalRevenue = r.requireDouble(QStringLiteral("totalRevenue"));
    entry.totalOrders = r.requireInt(QStringLiteral("totalOrders"));
    for (JsonValue name : r.optionalArray(QStringLiteral("staffNames")))
        entry.staffNames.append(textForm(name));
    // The dropped results are intended: these calls still throw on a wrong kind, so removing them
    // would accept records that are refused now.
    r.nullableString(QStringLiteral("fromDate"));
    r.nullableString(QStringLiteral("toDate"));
    r.nullableInt(QStringLiteral("totalCanceledOrders"));
    r.nullableDouble(QStringLiteral("totalCanceledAmount"));
    return entry;
}

QList<ShiftClosureHistoryEntry> ShiftClosureHistoryEntry::listFromReply(JsonValue reply) {
    const JsonReader r(reply, QStringLiteral("ShiftClosureHistory"));
    return readList<ShiftClosureHistoryEntry>(r.requireArray(QStringLiteral("closures")));
}
