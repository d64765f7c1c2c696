#pragma once

#include "core/utils/keyed_cache.h"
#include "core/utils/preferences_store.h"

#include <QCoroTask>
#include <functional>

// One value of the preferences store as the app sees it: read from the store at its first read
// and kept for the run. Writing the store does not change it; a caller that wants a new value
// seen invalidates the provider, and the next read reads the store again.
template <typename T> class PreferenceProvider {
public:
    using Reader = std::function<T(const PreferencesStore &)>;

    PreferenceProvider(PreferencesStore &store, Reader reader)
        : _cache([store = &store, reader = std::move(reader)](const QString &) { return load(store, reader); }) {}

    QCoro::Task<T> read() { return _cache.read(QString()); }
    AsyncValue<T> peek() const { return _cache.peek(QString()); }
    void invalidate() { _cache.invalidate(QString()); }
    KeyedCacheSignals *notifier() const { return _cache.notifier(); }

private:
    static QCoro::Task<T> load(PreferencesStore *store, Reader reader) { co_return reader(*store); }

    KeyedCache<T> _cache;
};
