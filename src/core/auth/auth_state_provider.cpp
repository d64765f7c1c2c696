/*
 * Keeps one notifier matched to the current preferences store and passes its signal on. The
 * constructor builds the first one, and each change of the preferences provider replaces it, so
 * the accessors always have a notifier to read.
 */
#include "core/auth/auth_state_provider.h"

#include "core/providers/shared_preferences_provider.h"

AuthStateProvider::AuthStateProvider(ApiClient &api, SharedPreferencesProvider &preferences,
                                     AuthNotifier::Limits limits, QObject *parent)
    : QObject(parent), _api(api), _preferences(preferences), _limits(limits) {
    connect(&_preferences, &SharedPreferencesProvider::changed, this, &AuthStateProvider::rebuild);
    rebuild();
}

// Made anew per call: a service kept across a store change still refers to the old store.
AuthService AuthStateProvider::authService() const {
    return AuthService(_api, _preferences.storeOrPlaceholder());
}

QString AuthStateProvider::error() const {
    const auto &state = _notifier->state();
    return state && state->error ? *state->error : QString();
}

void AuthStateProvider::rebuild() {
    PreferencesStore &store = _preferences.storeOrPlaceholder();
    if (_notifier) {
        // deleteLater leaves the old notifier alive until the event loop runs, so it is first
        // silenced and cut off from this object.
        _notifier->dispose();
        disconnect(_notifier, nullptr, this, nullptr);
        _notifier->deleteLater();
    }
    _notifier = new AuthNotifier(AuthService(_api, store), store, _limits, this);
    connect(_notifier, &AuthNotifier::changed, this, &AuthStateProvider::changed);
    // Needed besides the connection: whatever the new notifier did in its constructor was
    // signalled before anyone was connected.
    emit changed();
}
