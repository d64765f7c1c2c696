/*
 * Reduces the auth state to the few facts the redirect rules need, reading it afresh on each
 * request instead of keeping a copy, and passes the auth state's change signal on as its own.
 */
#include "core/routing/auth_route_session_source.h"

#include "core/auth/auth_state_provider.h"

AuthRouteSessionSource::AuthRouteSessionSource(AuthStateProvider &authState, QObject *parent)
    : RouteSessionSource(parent), _authState(authState) {
    connect(&_authState, &AuthStateProvider::changed, this, &RouteSessionSource::changed);
}

std::optional<RouteSession> AuthRouteSessionSource::current() const {
    const std::optional<AuthState> &state = _authState.value().data;
    // Without a session the redirect rules act as for a user who is not signed in.
    if (!state)
        return std::nullopt;
    RouteSession session;
    session.hasUser = state->user.has_value();
    session.needsBranchSelection = state->needsBranchSelection();
    session.selectedBranchId = state->selectedBranchId;
    session.selectedStaffId = state->selectedStaffId;
    return session;
}
