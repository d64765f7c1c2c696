#pragma once

#include "core/routing/app_router.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class RouteSessionSource;
class ServerConfigNotifier;

// Owns the router in use. Every new session value and every flip of the configured flag makes a
// new router on the next turn of the event loop (several changes in one turn make one router);
// the old one and its pages are deleted with deleteLater, after the view has let go of them.
class AppRouterProvider : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by AppServices")
    Q_PROPERTY(AppRouter *router READ router NOTIFY routerChanged)
public:
    AppRouterProvider(RouteSessionSource &session, ServerConfigNotifier &serverConfig,
                      QObject *parent = nullptr);

    AppRouter *router() const { return _router; }
    // The inputs a router made now would capture.
    RedirectInputs currentInputs() const;

    // Replaces the session source (the wiring of the session notifier) and rebuilds.
    void setSessionSource(RouteSessionSource &session);

signals:
    void routerChanged();

private:
    void scheduleRebuild();
    void rebuild();

    QPointer<RouteSessionSource> _session;
    ServerConfigNotifier &_serverConfig;
    QPointer<AppRouter> _router;
    QMetaObject::Connection _sessionConnection;
    bool _rebuildQueued = false;
};
