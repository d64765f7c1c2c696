/*
 * Moves one session value between loading and data, and signals each change. Construction starts a
 * restore that asks the service for the user, then the saved branch, then the saved staff, each
 * under its own time limit. The sign-in, sign-out and selection operations go to the service or
 * the store first and publish the result through setData. Code that resumes after a wait reaches
 * the notifier through a QPointer and then tests _mounted.
 */
#include "core/auth/auth_notifier.h"

#include "core/auth/auth_exception.h"
#include "core/auth/session_keys.h"
#include "core/auth/stored_session_key.h"
#include "core/utils/detached.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"
#include "core/utils/with_timeout.h"

#include <QPointer>

namespace {
const QString authNotifierComponent = QStringLiteral("AuthNotifier");
} // namespace

AuthNotifier::AuthNotifier(AuthService service, PreferencesStore &store, Limits limits, QObject *parent)
    : QObject(parent), _service(std::move(service)), _store(&store), _limits(limits) {
    // Set before _init() starts: a QCoro task runs at once up to its first real wait, so a restore
    // that never waits finishes inside this constructor, and a later assignment would put its
    // result back to loading.
    _value.isLoading = true;
    runDetached(_init(), authNotifierComponent);
}

void AuthNotifier::dispose() { _mounted = false; }

void AuthNotifier::setLoading() {
    _value = AsyncValue<AuthState>{};
    _value.isLoading = true;
    emit changed();
}

void AuthNotifier::setData(AuthState state) {
    _value = AsyncValue<AuthState>{};
    _value.data = std::move(state);
    emit changed();
}

QCoro::Task<> AuthNotifier::_init() {
    Log::line(authNotifierComponent, QStringLiteral("Starting initialization..."));
    // Copies: the restore may outlive this notifier.
    const AuthService service = _service;
    const Limits limits = _limits;
    // Null once the notifier is destroyed, while _mounted covers one that is disposed but not yet
    // deleted. Both are tested, the pointer first.
    QPointer<AuthNotifier> self(this);
    std::exception_ptr failure;
    try {
        // Two layers: the outer optional is empty on a timeout, the inner one when nobody is
        // signed in. Both end with no user, but only the timeout is logged.
        const std::optional<std::optional<User>> restored =
            co_await withTimeout(service.restoreSession(), limits.restore);
        std::optional<User> user;
        if (restored)
            user = *restored;
        else
            Log::line(authNotifierComponent, QStringLiteral("Timeout restoring session"));
        Log::line(authNotifierComponent, QStringLiteral("Session restored: ") + (user ? QStringLiteral("yes") : QStringLiteral("no")));
        if (!self || !self->_mounted)
            co_return;

        std::optional<QString> branch;
        if (auto saved = co_await withTimeout(service.getSavedBranch(), limits.savedBranch))
            branch = *saved;
        else
            Log::line(authNotifierComponent, QStringLiteral("Timeout getting saved branch"));
        std::optional<QString> staff;
        if (auto saved = co_await withTimeout(service.getSavedStaff(), limits.savedStaff))
            staff = *saved;
        else
            Log::line(authNotifierComponent, QStringLiteral("Timeout getting saved staff"));
        // One check serves both waits above, since between them only locals are used.
        if (!self || !self->_mounted)
            co_return;

        self->setData(AuthState{std::move(user), std::move(branch), std::move(staff), std::nullopt});
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    Log::line(authNotifierComponent, QStringLiteral("ERROR during initialization: ") + exceptionText(failure));
    // A failed restore still has to end the loading state, so it publishes an empty session.
    if (self && self->_mounted)
        self->setData(AuthState{});
}

QCoro::Task<> AuthNotifier::login(QString username, QString password) {
    if (!_mounted) {
        Log::line(authNotifierComponent, QStringLiteral("Not mounted, aborting login"));
        co_return;
    }
    // Drops the previous session and its error. Until setData runs there is no data, so a
    // selection made meanwhile is stored but not shown.
    setLoading();
    const AuthService service = _service;
    QPointer<AuthNotifier> self(this);
    AuthState outcome;
    try {
        outcome.user = co_await service.login(std::move(username), std::move(password));
    } catch (const AuthException &error) {
        // Shown unchanged, because the service has already worded it; other exceptions get the
        // prefix below.
        outcome.error = error.message();
    } catch (const std::exception &error) {
        outcome.error = QStringLiteral("Fehler beim Anmelden: ") + exceptionText(error);
    }
    if (self && self->_mounted)
        self->setData(std::move(outcome));
}

QCoro::Task<> AuthNotifier::logout() {
    const AuthService service = _service;
    QPointer<AuthNotifier> self(this);
    co_await service.logout();
    if (self && self->_mounted)
        self->setData(AuthState{});
}

QCoro::Task<> AuthNotifier::selectBranch(QString branchId) {
    const AuthService service = _service;
    QPointer<AuthNotifier> self(this);
    // Stored first: if the write throws, the exception goes to the caller and the session keeps
    // its old branch. A successful change leaves the staff id alone, so branch "a" with staff "s"
    // becomes "b" with "s".
    co_await service.saveBranch(branchId);
    if (self && self->_mounted && self->_value.data && !self->_value.isLoading)
        self->setData(self->_value.data->copyWith(branchId));
}

QCoro::Task<> AuthNotifier::selectStaff(QString staffId) {
    const AuthService service = _service;
    QPointer<AuthNotifier> self(this);
    co_await service.saveStaff(staffId);
    if (self && self->_mounted && self->_value.data && !self->_value.isLoading)
        self->setData(self->_value.data->copyWith(std::nullopt, staffId));
}

QCoro::Task<> AuthNotifier::clearBranchAndStaffSelection() {
    removeStoredSessionKey(_store, SessionKeys::selectedBranch);
    removeStoredSessionKey(_store, SessionKeys::selectedStaff);
    if (_mounted && _value.data && !_value.isLoading)
        setData(AuthState{_value.data->user, std::nullopt, std::nullopt, std::nullopt});
    co_return;
}

QCoro::Task<> AuthNotifier::clearStaffSelection() {
    removeStoredSessionKey(_store, SessionKeys::selectedStaff);
    if (_mounted && _value.data && !_value.isLoading)
        setData(AuthState{_value.data->user, _value.data->selectedBranchId, std::nullopt, std::nullopt});
    co_return;
}
