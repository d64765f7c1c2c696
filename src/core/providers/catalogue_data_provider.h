#pragma once

#include "core/models/catalogue_data.h"
#include "core/utils/keyed_cache.h"

#include <QCoroTask>
#include <memory>

class CatalogueService;

// The one catalogue of the run: loaded at the first read, shared by every reader (readers that
// come while it loads share that load) and never reloaded. A failed load stays the answer for
// every later read.
class CatalogueDataProvider {
public:
    using Value = std::shared_ptr<const CatalogueData>;

    explicit CatalogueDataProvider(CatalogueService &service);

    QCoro::Task<Value> read();
    // The state for watchers: loading, data or error.
    AsyncValue<Value> peek() const;
    KeyedCacheSignals *notifier() const { return _cache.notifier(); }
    // Forgets the catalogue, for a change of server: another tenant's catalogue must not stay.
    void clear() { _cache.clear(); }

private:
    KeyedCache<Value> _cache;
};
