/*
 * Signs in over the network and mirrors the account into the preferences store, from which a later
 * start restores it. Login writes the token and the user data; restore needs the token, asks the
 * backend and falls back on the cached user data when no usable answer comes. The work of login,
 * logout and restore sits in free coroutines that take their references by value, so they do not
 * depend on the service object that started them.
 */
#include "core/auth/auth_service.h"

#include "core/auth/auth_exception.h"
#include "core/auth/session_keys.h"
#include "core/auth/stored_session_key.h"
#include "core/network/api_client.h"
#include "core/network/request_failure.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"
#include "core/utils/preferences_store.h"

namespace {

const QString authServiceComponent = QStringLiteral("AuthService");

using Store = QPointer<PreferencesStore>;
using Api = QPointer<ApiClient>;

// A store that is gone counts as a refused write, so a caller never takes a lost value for a saved
// one.
void writeKey(const Store &store, const QString &key, const QString &value) {
    if (!store || !store->setString(key, value))
        throw PreferencesWriteError(QStringLiteral("Einstellung \"%1\" konnte nicht gespeichert werden").arg(key));
}

// A store that is gone reads like a key that was never written.
std::optional<QString> readKey(const Store &store, const QString &key) {
    return store ? store->getString(key) : std::nullopt;
}

// Checked at each use, since the client may be destroyed between two requests. The reference is
// used at once and not kept.
ApiClient &client(const Api &api) {
    if (!api)
        throw AppError(QStringLiteral("API client is gone"));
    return *api;
}

// The "user" object of a login or me reply; anything else is not an account.
const Json &userObject(const HttpReply &reply) {
    // Tested left to right, so the key is looked up only in an object that has it. The result
    // points into the reply, which the caller must keep alive while using it.
    if (!reply.data.is_object() || !reply.data.contains("user") || !reply.data["user"].is_object())
        throw AppError(QStringLiteral("Antwort ohne Benutzerdaten"));
    return reply.data["user"];
}

// The account cached by the last login or restore; none when absent or unreadable.
std::optional<User> cachedUser(const Store &store) {
    const std::optional<QString> text = readKey(store, SessionKeys::userData);
    if (!text)
        return std::nullopt;
    // Turns unreadable text into "no user" instead of an exception, because the restore calls this
    // as its last step, outside its own try block.
    try {
        return User::fromJson(JsonText::parse(text->toUtf8()));
    } catch (const std::exception &error) {
        Log::line(authServiceComponent, QStringLiteral("⚠️ Cached user unreadable: ") + exceptionText(error));
        return std::nullopt;
    }
}

QCoro::Task<User> loginWith(Api api, Store store, QString username, QString password) {
    std::exception_ptr failure;
    try {
        Json body = Json::object();
        body["username"] = username.toStdString();
        body["password"] = password.toStdString();
        const HttpReply reply = co_await client(api).post(QStringLiteral("/api/pos/login"), std::move(body));
        const Json &userJson = userObject(reply);
        // The id is stored below as the session token, so it must be text; checking it here gives
        // this case its own message.
        if (!userJson.contains("id") || !userJson["id"].is_string())
            throw AppError(QStringLiteral("Benutzer-ID fehlt oder ist kein Text"));
        // Read before anything is stored: a reply that is not a valid account leaves no
        // half-written session behind.
        User user = User::fromJson(userJson);
        writeKey(store, SessionKeys::authToken, user.id);
        // Stores the object as the backend sent it, not User::toJson(), so fields that User does
        // not read are kept.
        writeKey(store, SessionKeys::userData, QString::fromUtf8(JsonText::dump(userJson)));
        co_return user;
    } catch (...) {
        failure = std::current_exception();
    }
    // Rethrown here to sort the failure by type. Status 401 gives the fixed text for wrong
    // credentials; another status such as 500, or none, gives the request's own message after a
    // prefix; the rest is reported as unknown.
    try {
        std::rethrow_exception(failure);
    } catch (const RequestFailure &request) {
        if (request.statusCode() == 401)
            throw AuthException(QStringLiteral("Ungültige Anmeldedaten"));
        throw AuthException(QStringLiteral("Fehler beim Anmelden: ") + request.message());
    } catch (const std::exception &other) {
        throw AuthException(QStringLiteral("Unbekannter Fehler: ") + exceptionText(other));
    }
}

QCoro::Task<> logoutWith(Store store) {
    // The token goes first: if a later removal throws, the next restore finds no token and reports
    // nobody signed in, whatever else is still stored.
    removeStoredSessionKey(store, SessionKeys::authToken);
    removeStoredSessionKey(store, SessionKeys::userData);
    removeStoredSessionKey(store, SessionKeys::selectedBranch);
    removeStoredSessionKey(store, SessionKeys::selectedStaff);
    co_return;
}

QCoro::Task<std::optional<User>> restoreWith(Api api, Store store) {
    // Records what the request led to, so that it is acted on after the handlers: C++ does not
    // allow co_await inside a catch block, and signing out needs one.
    enum class Outcome { Restored, SignedOut, UseCache, Fallback };
    Outcome outcome = Outcome::Fallback;
    std::optional<User> restored;
    int rejectedStatus = 0;
    try {
        const std::optional<QString> token = readKey(store, SessionKeys::authToken);
        // Without a token no request is sent, and a user still in the cache is ignored.
        if (!token || token->isEmpty())
            co_return std::nullopt;
        try {
            const HttpReply reply = co_await client(api).get(QStringLiteral("/api/pos/me"));
            const Json &userJson = userObject(reply);
            // Read before it replaces the cache: a malformed reply must not wipe the last
            // known account.
            restored = User::fromJson(userJson);
            writeKey(store, SessionKeys::userData, QString::fromUtf8(JsonText::dump(userJson)));
            outcome = Outcome::Restored;
        } catch (const RequestFailure &request) {
            const std::optional<int> status = request.statusCode();
            // Only these two statuses end the session. A 500, or a failure with no status, keeps
            // the user signed in from the cache.
            if (status == 401 || status == 403) {
                rejectedStatus = *status;
                outcome = Outcome::SignedOut;
            } else {
                outcome = Outcome::UseCache;
            }
        }
        if (outcome == Outcome::Restored)
            co_return restored;
        if (outcome == Outcome::SignedOut) {
            Log::line(authServiceComponent, QStringLiteral("Token invalid (%1), logging out").arg(rejectedStatus));
            co_await logoutWith(store);
            co_return std::nullopt;
        }
        // The backend could not confirm the account: the last known one survives.
        const std::optional<QString> cached = readKey(store, SessionKeys::userData);
        if (!cached)
            co_return std::nullopt;
        // Unreadable text throws into the handler below; cachedUser then tries it again and
        // returns none.
        co_return User::fromJson(JsonText::parse(cached->toUtf8()));
    } catch (const std::exception &error) {
        Log::line(authServiceComponent, QStringLiteral("⚠️ Restore failed: ") + exceptionText(error));
    }
    // Reached after failures other than a RequestFailure, such as a reply without a user object.
    co_return cachedUser(store);
}

} // namespace

QCoro::Task<User> AuthService::login(QString username, QString password) const {
    // Hands the task on without awaiting it, so no coroutine frame here holds on to this service.
    return loginWith(_api, _store, std::move(username), std::move(password));
}

QCoro::Task<std::optional<User>> AuthService::restoreSession() const { return restoreWith(_api, _store); }

QCoro::Task<> AuthService::logout() const { return logoutWith(_store); }

QCoro::Task<> AuthService::saveBranch(QString branchId) const {
    // Runs during the call, as nothing here waits; a refused write is thrown to whoever awaits the
    // task.
    writeKey(_store, SessionKeys::selectedBranch, branchId);
    co_return;
}

QCoro::Task<> AuthService::saveStaff(QString staffId) const {
    writeKey(_store, SessionKeys::selectedStaff, staffId);
    co_return;
}

QCoro::Task<std::optional<QString>> AuthService::getSavedBranch() const {
    co_return readKey(_store, SessionKeys::selectedBranch);
}

QCoro::Task<std::optional<QString>> AuthService::getSavedStaff() const {
    co_return readKey(_store, SessionKeys::selectedStaff);
}
