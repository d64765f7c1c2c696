#pragma once

#include "core/utils/preferences_store.h"

#include <QObject>

// Stands in for the preferences store until it has loaded: every read gives nothing and every
// write fails, so nobody can be signed in on it and nothing written before loading is lost to
// an overwrite.
class DummySharedPreferences : public PreferencesStore {
    Q_OBJECT
public:
    explicit DummySharedPreferences(QObject *parent = nullptr) : PreferencesStore(QString(), parent) {}
};

// The device's preferences store as an asynchronous value: loading until load() has run, then
// loaded or failed. Readers that cannot wait use the placeholder meanwhile.
class SharedPreferencesProvider : public QObject {
    Q_OBJECT
public:
    enum class State { Loading, Loaded, Failed };

    SharedPreferencesProvider(PreferencesStore &store, QObject *parent = nullptr);

    // Loads the store (once; later calls change nothing) and announces the outcome.
    bool load();

    State state() const;
    // The real store once it has loaded, else the placeholder.
    PreferencesStore &storeOrPlaceholder();
    PreferencesStore &store() { return _store; }
    PreferencesStore &placeholder() { return _placeholder; }

signals:
    void changed();

private:
    PreferencesStore &_store;
    DummySharedPreferences _placeholder;
    bool _failed = false;
};
