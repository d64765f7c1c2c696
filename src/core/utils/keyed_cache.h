#pragma once

#include "core/utils/async_event.h"
#include "core/utils/async_value.h"
#include "core/utils/exception_text.h"
#include "core/utils/keyed_cache_signals.h"

#include <QCoroTask>
#include <QHash>
#include <functional>
#include <memory>

// Values loaded per key and kept for the run:
// - the first read of a key starts its load; reads that come while it runs share that load;
// - invalidate(key) reloads a key in use, keeping the previous data visible meanwhile;
// - when loads overlap (an invalidation during a slow load), only the newest result is applied;
// - a failed load is kept as the key's error until the key is invalidated;
// - clear() forgets every key (a change of server: no old data may be shown or reused).
template <typename T> class KeyedCache {
public:
    using Loader = std::function<QCoro::Task<T>(const QString &key)>;

    explicit KeyedCache(Loader loader) : _shared(std::make_shared<Shared>()) {
        _shared->loader = std::move(loader);
    }
    KeyedCache(const KeyedCache &) = delete;
    KeyedCache &operator=(const KeyedCache &) = delete;

    KeyedCacheSignals *notifier() const { return &_shared->notifier; }

    AsyncValue<T> peek(const QString &key) const {
        const auto it = _shared->entries.constFind(key);
        return it == _shared->entries.constEnd() ? AsyncValue<T>{} : (*it)->value;
    }

    // The key's value; waits for the load when there is none yet. Rethrows the load's failure.
    QCoro::Task<T> read(QString key) {
        std::shared_ptr<Shared> shared = _shared; // the cache may go while we wait
        for (;;) {
            auto it = shared->entries.find(key);
            if (it == shared->entries.end())
                it = shared->entries.insert(key, std::make_shared<Entry>());
            std::shared_ptr<Entry> entry = *it;
            if (!entry->value.isLoading) {
                if (entry->value.hasError())
                    std::rethrow_exception(entry->value.error);
                if (entry->value.hasData())
                    co_return T(*entry->value.data); // a copy: QCoro would move from an lvalue
                startLoad(shared, key, entry);
            }
            // A loader that finishes without waiting has settled already: look again.
            if (std::shared_ptr<AsyncEvent> settled = entry->settled)
                co_await settled->wait();
        }
    }

    // A watcher's first look: starts the key's first load when it has neither a load nor a
    // result (never read, or cleared); otherwise nothing changes.
    void ensureLoaded(const QString &key) {
        auto it = _shared->entries.find(key);
        if (it == _shared->entries.end())
            it = _shared->entries.insert(key, std::make_shared<Entry>());
        const AsyncValue<T> &value = (*it)->value;
        if (!value.isLoading && !value.hasData() && !value.hasError())
            startLoad(_shared, key, *it);
    }

    // Reloads a key that has been read; a key never read stays unread.
    void invalidate(const QString &key) {
        const auto it = _shared->entries.find(key);
        if (it != _shared->entries.end())
            startLoad(_shared, key, *it);
    }

    void invalidateAll() {
        for (const QString &key : _shared->entries.keys())
            invalidate(key);
    }

    void clear() {
        const auto entries = _shared->entries;
        _shared->entries.clear();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            (*it)->generation++; // results of loads still running are dropped
            emit _shared->notifier.changed(it.key());
            if (auto settled = std::exchange((*it)->settled, nullptr))
                settled->set(); // readers look again and load afresh
        }
    }

private:
    struct Entry {
        AsyncValue<T> value;
        quint64 generation = 0;
        std::shared_ptr<AsyncEvent> settled; // set when the newest load has settled
    };
    struct Shared {
        Loader loader;
        QHash<QString, std::shared_ptr<Entry>> entries;
        mutable KeyedCacheSignals notifier;
    };

    static void startLoad(const std::shared_ptr<Shared> &shared, const QString &key,
                          const std::shared_ptr<Entry> &entry) {
        const quint64 generation = ++entry->generation;
        entry->value.isLoading = true;
        if (!entry->settled)
            entry->settled = std::make_shared<AsyncEvent>();
        emit shared->notifier.changed(key);
        runLoad(std::weak_ptr<Shared>(shared), key, entry, generation);
    }

    // Detached: owns its frame until the load settles.
    static QCoro::Task<> runLoad(std::weak_ptr<Shared> weak, QString key,
                                 std::shared_ptr<Entry> entry, quint64 generation) {
        std::optional<T> result;
        std::exception_ptr error;
        try {
            auto shared = weak.lock();
            if (!shared)
                co_return;
            Loader loader = shared->loader;
            shared.reset();
            result = co_await loader(key);
        } catch (...) {
            error = std::current_exception();
        }
        auto shared = weak.lock();
        if (!shared || entry->generation != generation)
            co_return; // superseded by a newer load, or the cache is gone
        entry->value.isLoading = false;
        if (error) {
            entry->value.error = error;
            entry->value.errorText = exceptionText(error);
        } else {
            entry->value.error = nullptr;
            entry->value.errorText.clear();
            entry->value.data = std::move(result);
        }
        auto settled = std::exchange(entry->settled, nullptr);
        emit shared->notifier.changed(key);
        if (settled)
            settled->set();
    }

    std::shared_ptr<Shared> _shared;
};
