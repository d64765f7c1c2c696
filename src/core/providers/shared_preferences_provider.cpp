/*
 * Loads the preferences store and derives the state from the store's own loaded flag plus a
 * failure flag, handing out the placeholder until the store reports itself loaded.
 */
#include "core/providers/shared_preferences_provider.h"

SharedPreferencesProvider::SharedPreferencesProvider(PreferencesStore &store, QObject *parent)
    : QObject(parent), _store(store) {}

bool SharedPreferencesProvider::load() {
    if (_store.isLoaded())
        return true;
    const bool loaded = _store.load();
    // Set before changed() goes out, so that a listener calling state() sees the outcome.
    _failed = !loaded;
    emit changed();
    return loaded;
}

SharedPreferencesProvider::State SharedPreferencesProvider::state() const {
    if (_store.isLoaded())
        return State::Loaded;
    return _failed ? State::Failed : State::Loading;
}

PreferencesStore &SharedPreferencesProvider::storeOrPlaceholder() {
    return _store.isLoaded() ? _store : static_cast<PreferencesStore &>(_placeholder);
}
