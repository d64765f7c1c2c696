#pragma once

#include "core/routing/route_session.h"

class AuthStateProvider;

// The session notifier as the router sees it: every change of the session value (or a new
// notifier taking over) is a change; a value that is loading has no session.
class AuthRouteSessionSource : public RouteSessionSource {
    Q_OBJECT
public:
    explicit AuthRouteSessionSource(AuthStateProvider &authState, QObject *parent = nullptr);
    std::optional<RouteSession> current() const override;

private:
    AuthStateProvider &_authState;
};
