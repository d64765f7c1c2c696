/*
 * Ties three keyed caches to three static coroutines, each of which asks the backend for one key
 * and parses the reply into models. The loaders use no member of the class, only the client and
 * the key passed to them. They catch nothing themselves, so an exception from a request or from
 * parsing leaves through the task.
 */
#include "core/providers/shift_closure_providers.h"

#include "core/models/model_json.h"
#include "core/network/api_client.h"

// The lambdas capture the client by reference, so it must outlive the caches. The key is copied
// into each coroutine's by-value parameter, which stays valid across the co_await.
ShiftClosureProviders::ShiftClosureProviders(ApiClient &client)
    : _staffList([&client](const QString &branchId) { return loadStaffList(client, branchId); }),
      _detail([&client](const QString &id) { return loadDetail(client, id); }),
      _history([&client](const QString &branchId) { return loadHistory(client, branchId); }) {}

void ShiftClosureProviders::clear() {
    _staffList.clear();
    _detail.clear();
    _history.clear();
}

QCoro::Task<ShiftClosureStaff> ShiftClosureProviders::loadStaffList(ApiClient &client,
                                                                    QString branchId) {
    const HttpReply reply = co_await client.get(QStringLiteral("/api/pos/staff/") + branchId);
    const JsonReader reader(reply.data, QStringLiteral("staff"));
    co_return ModelJson::readList<StaffMember>(reader.requireArray(QStringLiteral("staff")));
}

QCoro::Task<ShiftClosureData> ShiftClosureProviders::loadDetail(ApiClient &client,
                                                                QString shiftClosureId) {
    // Takes what follows the last slash: "a/b/17" gives "17", and an id without a slash is used
    // whole.
    const QString key = shiftClosureId.section(QLatin1Char('/'), -1);
    const HttpReply reply = co_await client.get(QStringLiteral("/api/pos/shift-closure/") + key);
    co_return ShiftClosureData::fromJson(reply.data);
}

QCoro::Task<ShiftClosureHistory> ShiftClosureProviders::loadHistory(ApiClient &client,
                                                                    QString branchId) {
    QueryList query; // GCC 12 cannot take a braced list inside a coroutine's co_await expression
    query.append({QStringLiteral("limit"), QString::number(historyLimit)});
    const HttpReply reply =
        co_await client.get(QStringLiteral("/api/pos/shift-closure/history/") + branchId, query);
    co_return ShiftClosureHistoryEntry::listFromReply(reply.data);
}
