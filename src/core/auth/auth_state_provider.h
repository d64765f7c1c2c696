#pragma once

#include "core/auth/auth_notifier.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ApiClient;
class SharedPreferencesProvider;

// The session for everyone who watches it (router, entry screens, drawer). Holds the current
// AuthNotifier: one on the placeholder store while the preferences are loading, and a new one on
// the real store once they have loaded (the old one is disposed). `changed` fires whenever the
// session value changes or a new notifier takes over.
class AuthStateProvider : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by AppServices")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    AuthStateProvider(ApiClient &api, SharedPreferencesProvider &preferences,
                      AuthNotifier::Limits limits = {}, QObject *parent = nullptr);

    AuthNotifier &notifier() { return *_notifier; }
    // The service of the current store (the placeholder while loading).
    AuthService authService() const;
    const AsyncValue<AuthState> &value() const { return _notifier->value(); }

    bool loading() const { return _notifier->isLoading(); }
    QString error() const;

signals:
    void changed();

private:
    void rebuild();

    ApiClient &_api;
    SharedPreferencesProvider &_preferences;
    AuthNotifier::Limits _limits;
    AuthNotifier *_notifier = nullptr;
};
