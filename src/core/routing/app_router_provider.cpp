#include "core/routing/app_router_provider.h"

#include "core/config/server_config_notifier.h"
#include "core/routing/route_session.h"

#include <QTimer>

AppRouterProvider::AppRouterProvider(RouteSessionSource &session, ServerConfigNotifier &serverConfig,
                                     QObject *parent)
    : QObject(parent), _serverConfig(serverConfig) {
    setSessionSource(session);
    // Only a flip of the flag restarts navigation; a new address alone does not.
    connect(&_serverConfig, &ServerConfigNotifier::configuredChanged, this, &AppRouterProvider::scheduleRebuild);
    rebuild();
}

void AppRouterProvider::setSessionSource(RouteSessionSource &session) {
    disconnect(_sessionConnection);
    _session = &session;
    _sessionConnection = connect(&session, &RouteSessionSource::changed, this, &AppRouterProvider::scheduleRebuild);
    if (_router)
        scheduleRebuild();
}

RedirectInputs AppRouterProvider::currentInputs() const {
    return {_serverConfig.isConfigured(), _session ? _session->current() : std::optional<RouteSession>{}};
}

void AppRouterProvider::scheduleRebuild() {
    if (_rebuildQueued)
        return;
    _rebuildQueued = true;
    // Never rebuild inside the emitter's call: it may be a screen that is about to be destroyed.
    QTimer::singleShot(0, this, [this] {
        _rebuildQueued = false;
        rebuild();
    });
}

void AppRouterProvider::rebuild() {
    AppRouter *old = _router;
    auto *router = new AppRouter(currentInputs(), this);
    if (old)
        old->retire();
    _router = router;
    router->start();
    emit routerChanged();
    if (old)
        old->deleteLater();
}
