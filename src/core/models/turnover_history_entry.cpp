/*
 * Turns the backend's reply on past day closings into entries. listFromReply unwraps the
 * "turnovers" array and readList builds an entry from each element; the first value that breaks
 * its rule throws, so no partial list is returned.
 */
#include "core/models/turnover_history_entry.h"

#include "core/models/model_json.h"

using namespace ModelJson;

TurnoverHistoryEntry TurnoverHistoryEntry::fromJson(JsonValue json) {
    const JsonReader r(json, QStringLiteral("TurnoverHistoryEntry"));
    TurnoverHistoryEntry entry;
    entry.id = r.requireString(QStringLiteral("id"));
    entry.date = r.requireString(QStringLiteral("date"));
    entry.createdAt = r.requireString(QStringLiteral("createdAt"));
    entry.fromDate = r.nullableString(QStringLiteral("fromDate"));
    entry.toDate = r.nullableString(QStringLiteral("toDate"));
    entry.totalRevenue = r.requireDouble(QStringLiteral("totalRevenue"));
    entry.totalOrders = r.requireInt(QStringLiteral("totalOrders"));
    entry.totalCanceledOrders = r.optionalInt(QStringLiteral("totalCanceledOrders"));
    // Called only for its check: without it, an amount of the wrong kind would no longer fail the
    // entry.
    r.nullableDouble(QStringLiteral("totalCanceledAmount"));
    entry.staffName = r.optionalString(QStringLiteral("staffName"));
    // An entry without a status counts as "open", so isFinalized() is false for it.
    entry.status = r.optionalString(QStringLiteral("status"), QStringLiteral("open"));
    entry.isAutomated = r.optionalBool(QStringLiteral("isAutomated"));
    return entry;
}

// The reply must be an object holding the array; a missing "closures"-style wrapper key throws and
// is not read as an empty history.
QList<TurnoverHistoryEntry> TurnoverHistoryEntry::listFromReply(JsonValue reply) {
    const JsonReader r(reply, QStringLiteral("TurnoverHistory"));
    return readList<TurnoverHistoryEntry>(r.requireArray(QStringLiteral("turnovers")));
}
