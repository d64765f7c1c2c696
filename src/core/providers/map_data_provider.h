#pragma once

#include "core/models/map_data.h"
#include "core/utils/keyed_cache.h"

#include <QCoroTask>
#include <memory>

class MapService;

// The map data of each branch, kept for the run and shared by the table map, the kitchen monitor
// and whoever else reads it. Keyed by the branch id exactly as the caller has it: the bare key
// and the prefixed id are two entries, each loaded and invalidated on its own. Screens invalidate
// their branch's entry after changing a cart, and the pollers on their timers; watchers keep the
// previous data while a reload runs.
class MapDataProvider {
public:
    using Value = std::shared_ptr<const MapData>;

    explicit MapDataProvider(MapService &service);

    QCoro::Task<Value> read(QString branchId);
    AsyncValue<Value> peek(const QString &branchId) const { return _cache.peek(branchId); }
    KeyedCacheSignals *notifier() const { return _cache.notifier(); }
    // Starts the first load of an entry that has neither a load nor a result; nobody waits for it.
    void ensureLoaded(const QString &branchId) { _cache.ensureLoaded(branchId); }

    // Reloads an entry that has been read; an entry never read stays unread.
    void invalidate(const QString &branchId) { _cache.invalidate(branchId); }
    void invalidateAll() { _cache.invalidateAll(); }
    // Forgets every entry (a change of server).
    void clear() { _cache.clear(); }

private:
    KeyedCache<Value> _cache;
};
