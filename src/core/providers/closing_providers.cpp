#include "core/providers/closing_providers.h"

#include "core/network/api_client.h"
#include "core/network/reply_records.h"

namespace {
// The date of a key is always "yyyy-MM-dd", so the last "/" ends the branch id, whatever the id
// itself holds.
const QChar keySeparator = QLatin1Char('/');

// A closing's figures and the history are read beside the UI thread.
ApiClient::Options bodyReadHere() {
    ApiClient::Options options;
    options.readBodyItself = true;
    return options;
}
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
    HttpReply reply = co_await client.get(QStringLiteral("/api/pos/closing/") + key, {}, bodyReadHere());
    auto read = readReplyOffUiThread(std::move(reply), [](const Json &data) { return ClosingData::fromJson(data); });
    co_return co_await std::move(read);
}

QCoro::Task<ClosingData> ClosingProviders::loadTurnoverDetail(ApiClient &client, QString turnoverId) {
    HttpReply reply = co_await client.get(QStringLiteral("/api/pos/turnover/") + reducedTurnoverId(turnoverId), {},
                                          bodyReadHere());
    auto read = readReplyOffUiThread(std::move(reply), [](const Json &data) { return ClosingData::fromJson(data); });
    co_return co_await std::move(read);
}

QCoro::Task<TurnoverHistory> ClosingProviders::loadTurnoverHistory(ApiClient &client, QString branchId) {
    QueryList query; // GCC 12 cannot take a braced list inside a coroutine's co_await expression
    query.append({QStringLiteral("limit"), QString::number(historyLimit)});
    HttpReply reply = co_await client.get(QStringLiteral("/api/pos/turnover/history/") + branchId, query, bodyReadHere());
    auto read = readReplyOffUiThread(std::move(reply), [](const Json &data) { return TurnoverHistoryEntry::listFromReply(data); });
    co_return co_await std::move(read);
}
