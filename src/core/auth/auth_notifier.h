#pragma once

#include "core/auth/auth_service.h"
#include "core/auth/auth_state.h"
#include "core/utils/async_value.h"

#include <QCoroTask>
#include <QObject>
#include <chrono>

class PreferencesStore;

// Time limits of restoring the session when a notifier is made.
struct AuthRestoreLimits {
    std::chrono::milliseconds restore{10000};
    std::chrono::milliseconds savedBranch{5000};
    std::chrono::milliseconds savedStaff{5000};
};

// Owns the session as an asynchronous value (loading, or data). Restores it from the store when
// made; the views change it through the operations below. A notifier that has been disposed (the
// provider made a new one) sets nothing any more: every operation checks after each wait.
class AuthNotifier : public QObject {
    Q_OBJECT
public:
    using Limits = AuthRestoreLimits;

    // Starts restoring at once; the value is loading until that is done.
    AuthNotifier(AuthService service, PreferencesStore &store, Limits limits = {}, QObject *parent = nullptr);

    const AsyncValue<AuthState> &value() const { return _value; }
    bool isLoading() const { return _value.isLoading; }
    // The session, when the value is data.
    const std::optional<AuthState> &state() const { return _value.data; }

    QCoro::Task<> login(QString username, QString password);
    QCoro::Task<> logout();
    QCoro::Task<> selectBranch(QString branchId);
    QCoro::Task<> selectStaff(QString staffId);
    QCoro::Task<> clearBranchAndStaffSelection();
    QCoro::Task<> clearStaffSelection();

    // After this the notifier changes nothing; work still running finishes in the background.
    void dispose();
    bool mounted() const { return _mounted; }

signals:
    void changed();

private:
    QCoro::Task<> _init();
    void setLoading();
    void setData(AuthState state);

    AuthService _service;
    QPointer<PreferencesStore> _store;
    Limits _limits;
    AsyncValue<AuthState> _value;
    bool _mounted = true;
};
