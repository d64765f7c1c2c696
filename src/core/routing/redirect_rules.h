#pragma once

#include "core/routing/route_session.h"

#include <QString>
#include <optional>

// The inputs captured when a router is built.
struct RedirectInputs {
    bool serverConfigured = false;
    std::optional<RouteSession> session; // none while the session loads
};

struct RedirectDecision {
    std::optional<QString> redirectTo; // none: stay on the target
    QString checkLine;                 // "ROUTER: Redirect check - ..." (always written)
    QString reasonLine;                // the rule's own line, empty for the silent rules
};

// Decides, for the matched path of a navigation (no query), where the user may go: server setup
// until a server is configured, login until signed in, then branch and staff selection, and a
// fully signed-in user on an entry page goes on to the table map. Pure; the router logs the lines.
RedirectDecision decideRedirect(const RedirectInputs &inputs, const QString &target);
