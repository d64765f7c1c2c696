#include "core/providers/closing_providers.h"

#include "core/network/api_client.h"

namespace {
// The date of a key is always "yyyy-MM-dd", so the last "/" ends the branch id, whatever the id
// itself holds.
const QChar keySeparator = QLatin1Char('/');
} // namespace

ClosingProviders::ClosingProviders(ApiClient &client)
    : _closingData([&client](const QString &key) { return loadClosingData(client, key); }),
      _turnoverDetail([&client](const QString &id) { return loadTurnoverDetail(client, id); }),
      _turnoverHistory([&client](const QString &branchId) { return loadTurnoverHistory(client, branchId); }) {}

void ClosingProviders::clear() {
    _closingData.clear();
    _turnoverDetail.clear();
    _turnoverHistory.clear();
}

QString ClosingProviders::closingDataKey(const QString &branchId, const QString &date) {
    return branchId + keySeparator + date;
}

QString ClosingProviders::reducedTurnoverId(const QString &turnoverId) {
    const qsizetype slash = turnoverId.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? turnoverId : turnoverId.mid(slash + 1);
}

QCoro::Task<ClosingData> ClosingProviders::loadClosingData(ApiClient &client, QString key) {
    // The key is "<branchId>/<date>": exactly the rest of the path.
    const HttpReply reply = co_await client.get(QStringLiteral("/api/pos/closing/") + key);
    co_return ClosingData::fromJson(reply.data);
}

QCoro::Task<ClosingData> ClosingProviders::loadTurnoverDetail(ApiClient &client, QString turnoverId) {
    const HttpReply reply = co_await client.get(QStringLiteral("/api/pos/turnover/") + reducedTurnoverId(turnoverId));
    co_return ClosingData::fromJson(reply.data);
}

QCoro::Task<TurnoverHistory> ClosingProviders::loadTurnoverHistory(ApiClient &client, QString branchId) {
    QueryList query; // GCC 12 cannot take a braced list inside a coroutine's co_await expression
    query.append({QStringLiteral("limit"), QString::number(historyLimit)});
    const HttpReply reply = co_await client.get(QStringLiteral("/api/pos/turnover/history/") + branchId, query);
    co_return TurnoverHistoryEntry::listFromReply(reply.data);
}
