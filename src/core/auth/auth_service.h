#pragma once

#include "core/auth/models/user.h"
#include "core/network/api_client.h"
#include "core/utils/preferences_store.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <optional>

// Signs a user in against the backend, restores the signed-in user at start-up and keeps the
// session in the preferences store. A cheap value: it refers to the shared client and to a store
// that both live for the whole run, and its operations copy those references, so an operation
// that outlives the service (a restore past its time limit) finishes safely.
class AuthService {
public:
    AuthService(ApiClient &api, PreferencesStore &store) : _api(&api), _store(&store) {}

    // Throws AuthException with the German text for the login screen.
    QCoro::Task<User> login(QString username, QString password) const;
    // Never fails: the restored user, the cached one when the backend cannot confirm it, or none.
    QCoro::Task<std::optional<User>> restoreSession() const;
    // Removes the four session keys, in order; throws PreferencesWriteError when the store refuses.
    QCoro::Task<> logout() const;
    QCoro::Task<> saveBranch(QString branchId) const;
    QCoro::Task<> saveStaff(QString staffId) const;
    QCoro::Task<std::optional<QString>> getSavedBranch() const;
    QCoro::Task<std::optional<QString>> getSavedStaff() const;

    PreferencesStore *store() const { return _store; }

private:
    QPointer<ApiClient> _api;
    QPointer<PreferencesStore> _store;
};
