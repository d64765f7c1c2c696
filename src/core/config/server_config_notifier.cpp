/*
 * Keeps three things in step: the stored address, the ApiConfig that requests read, and the state
 * that is announced by signals. Each change goes through them in that order, so a listener that
 * sends a request at once already reaches the new server. The methods are coroutines that may
 * outlive this object, so each checks a guarded pointer after waiting before it touches a member.
 */
#include "core/config/server_config_notifier.h"

#include "core/config/api_config.h"
#include "core/config/server_config_service.h"
#include "core/utils/detached.h"
#include "core/utils/exception_text.h"
#include "core/utils/log.h"
#include "core/utils/with_timeout.h"

#include <QPointer>

namespace {
const QString serverConfigNotifierComponent = QStringLiteral("ServerConfigNotifier");
QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
} // namespace

ServerConfigNotifier::ServerConfigNotifier(ServerConfigService &service, ApiConfig &apiConfig,
                                           Limits limits, QObject *parent)
    : QObject(parent), _service(service), _apiConfig(apiConfig), _limits(limits) {
    runDetached(initialLoad(), serverConfigNotifierComponent);
}

QCoro::Task<> ServerConfigNotifier::initialLoad() {
    QPointer<ServerConfigNotifier> self(this);
    // Taken while the object surely exists; the code after a wait then needs no member access to
    // reach them.
    ServerConfigService &service = _service;
    ApiConfig &apiConfig = _apiConfig;
    const Limits limits = _limits;
    Log::line(serverConfigNotifierComponent, QStringLiteral("Starting initialization..."));
    try {
        const std::optional<bool> checked = co_await withTimeout(service.isConfigured(), limits.isConfigured);
        if (!self)
            co_return; // the ApiConfig may be gone with its owner
        if (!checked)
            Log::line(serverConfigNotifierComponent, QStringLiteral("Timeout checking isConfigured, assuming false"));
        // A timeout counts as not configured, so start-up goes on with the development address.
        const bool configured = checked.value_or(false);
        Log::line(serverConfigNotifierComponent, QStringLiteral("isConfigured: ") + boolText(configured));

        std::optional<QString> url;
        if (configured) {
            // Two layers of optional: the outer one is null on a timeout, the inner one when the
            // store holds no address.
            const auto read = co_await withTimeout(service.getServerUrl(), limits.serverUrl);
            if (!self)
                co_return;
            if (read)
                url = *read;
            else
                Log::line(serverConfigNotifierComponent, QStringLiteral("Timeout getting server URL"));
            Log::line(serverConfigNotifierComponent, QStringLiteral("Retrieved URL from storage: ") + url.value_or(QStringLiteral("null")));
            apiConfig.customServerUrl = url;
        } else {
            Log::line(serverConfigNotifierComponent, QStringLiteral("No server URL configured, ApiConfig will use development URL"));
            apiConfig.customServerUrl.reset();
        }
        self->setState({configured, url});
        Log::line(serverConfigNotifierComponent, QStringLiteral("Initialization complete. State: isConfigured=%1, serverUrl=%2")
                                 .arg(boolText(configured), url.value_or(QStringLiteral("null"))));
    } catch (...) {
        Log::line(serverConfigNotifierComponent, QStringLiteral("ERROR during initialization: ") + exceptionText(std::current_exception()));
        // Back to "not configured"; if that is still the current state, no signal is sent.
        if (self)
            self->setState({});
    }
    // Also set after a timeout or an error: it says that the attempt has ended, not that it found
    // a server.
    if (self)
        self->_initialLoadDone = true;
}

void ServerConfigNotifier::setState(ServerConfigState state) {
    // Both comparisons need the old state, so they come before the assignment; the signals come
    // after it, so that their receivers read the new values. Going from {true, A} to {true, B}
    // sends stateChanged and serverUrlChanged, but not configuredChanged.
    const bool flagFlips = state.isConfigured != _state.isConfigured;
    const bool urlChanges = state.serverUrl != _state.serverUrl;
    _state = std::move(state);
    if (!flagFlips && !urlChanges)
        return;
    emit stateChanged();
    if (urlChanges)
        emit serverUrlChanged();
    // Last, so that address listeners have been served before the router reacts.
    if (flagFlips)
        emit configuredChanged(_state.isConfigured);
}

QCoro::Task<> ServerConfigNotifier::setServerUrl(QString address) {
    QPointer<ServerConfigNotifier> self(this);
    // The store comes first: if the write throws, ApiConfig and state keep their old values.
    co_await _service.setServerUrl(address);
    if (!self)
        co_return;
    // Saving the same address again drops no data; a first address does count as a change, since
    // null differs from any string.
    const bool otherServer = _apiConfig.customServerUrl != address;
    _apiConfig.customServerUrl = address;
    if (otherServer)
        emit serverChanged(); // before anybody reacts to the new state with a request
    setState({true, address});
}

QCoro::Task<> ServerConfigNotifier::clearServerUrl() {
    QPointer<ServerConfigNotifier> self(this);
    co_await _service.clearServerUrl();
    if (!self)
        co_return;
    // Read before the reset; clearing when no address was set announces no change of server.
    const bool hadServer = _apiConfig.customServerUrl.has_value();
    _apiConfig.customServerUrl.reset();
    if (hadServer)
        emit serverChanged();
    setState({});
}

QCoro::Task<QString> ServerConfigNotifier::changeServer(QString validatedAddress) {
    QPointer<ServerConfigNotifier> self(this);
    const QString normalized = co_await _service.resetForServerChange(validatedAddress);
    // The reset is done by now, so the caller still gets its address.
    if (!self)
        co_return normalized;
    _apiConfig.customServerUrl = normalized;
    // Sent without comparing addresses, because the local data was wiped even if the address is
    // the same.
    emit serverChanged();
    setState({true, normalized});
    co_return normalized;
}
