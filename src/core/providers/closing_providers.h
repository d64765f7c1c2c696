#pragma once

#include "core/models/closing_data.h"
#include "core/models/turnover_history_entry.h"
#include "core/utils/keyed_cache.h"

#include <QCoroTask>
#include <QList>

class ApiClient;

using TurnoverHistory = QList<TurnoverHistoryEntry>;

// The three loaders of the day closing, each result (value or error) kept per key for the run:
// the live figures of a branch and date, a stored closing by its id, and a branch's list of
// stored closings. The screen's refresh and a new closing invalidate them; a change of server
// clears them. Branch ids go into the paths as the caller gives them (the route's value), with
// no prefix stripped and nothing encoded: the backend names its branches that way.
class ClosingProviders {
public:
    explicit ClosingProviders(ApiClient &client);

    // Keyed by closingDataKey(branchId, date); GET "/api/pos/closing/<branchId>/<yyyy-MM-dd>".
    KeyedCache<ClosingData> &closingData() { return _closingData; }
    // Keyed by the turnover id as given; GET "/api/pos/turnover/<id after its last '/'>".
    KeyedCache<ClosingData> &turnoverDetail() { return _turnoverDetail; }
    // Keyed by the branch id; GET "/api/pos/turnover/history/<branchId>?limit=20".
    KeyedCache<TurnoverHistory> &turnoverHistory() { return _turnoverHistory; }

    void clear();

    static QString closingDataKey(const QString &branchId, const QString &date);
    // The text after the last "/" of a turnover id, or the whole id.
    static QString reducedTurnoverId(const QString &turnoverId);

    static QCoro::Task<ClosingData> loadClosingData(ApiClient &client, QString key);
    static QCoro::Task<ClosingData> loadTurnoverDetail(ApiClient &client, QString turnoverId);
    static QCoro::Task<TurnoverHistory> loadTurnoverHistory(ApiClient &client, QString branchId);

    static constexpr int historyLimit = 20;

private:
    KeyedCache<ClosingData> _closingData;
    KeyedCache<ClosingData> _turnoverDetail;
    KeyedCache<TurnoverHistory> _turnoverHistory;
};
