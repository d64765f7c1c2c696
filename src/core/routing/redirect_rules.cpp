/*
 * Picks the redirect for one target path from the captured inputs alone, changing no state. The
 * rules run in order and the first that applies returns: sign-in complete, staff missing, branch
 * missing, any other signed-in user, then the signed-out cases split by whether a server is
 * configured. The order matters, since later rules rely on what earlier ones have ruled out.
 */
#include "core/routing/redirect_rules.h"

#include "core/utils/ids.h"

#include <QStringList>

namespace {
QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

const QStringList entryPages = {QStringLiteral("/login"), QStringLiteral("/select-branch"),
                                QStringLiteral("/select-staff"), QStringLiteral("/server-setup")};
} // namespace

RedirectDecision decideRedirect(const RedirectInputs &inputs, const QString &target) {
    const std::optional<RouteSession> &session = inputs.session;
    const bool signedIn = session && session->hasUser;
    const bool needsBranch = session && session->needsBranchSelection;
    const bool hasBranch = session && session->selectedBranchId.has_value();
    const bool hasStaff = session && session->selectedStaffId.has_value();
    // Staff is asked for only once a branch is selected; a user with neither is left to the branch
    // rule.
    const bool needsStaff = signedIn && hasBranch && !hasStaff;

    RedirectDecision decision;
    decision.checkLine = QStringLiteral("ROUTER: Redirect check - target: %1, isServerConfigured: %2, "
                                        "isLoggedIn: %3, needsBranch: %4, needsStaff: %5")
                             .arg(target, flag(inputs.serverConfigured), flag(signedIn),
                                  flag(needsBranch), flag(needsStaff));

    // Comes before needsBranch is used, so that flag has no effect once branch and staff are both
    // set. Paths other than the entry pages are left alone without a reason line.
    if (signedIn && hasBranch && hasStaff) {
        if (entryPages.contains(target)) {
            decision.redirectTo = QStringLiteral("/map/") + Ids::branchKey(*session->selectedBranchId);
            decision.reasonLine = QStringLiteral("ROUTER: Fully authenticated, redirecting to map from ") + target;
        }
        return decision;
    }
    if (signedIn && needsStaff && target != QLatin1String("/select-staff")) {
        decision.redirectTo = QStringLiteral("/select-staff");
        decision.reasonLine = QStringLiteral("ROUTER: Redirecting to /select-staff (needs staff)");
        return decision;
    }
    // This rule and the staff rule each exempt only their own page, so needsBranchSelection has to
    // be false once a branch is selected. With both rules in force, the two pages would redirect
    // to each other until the router's limit.
    if (signedIn && needsBranch && target != QLatin1String("/select-branch")) {
        decision.redirectTo = QStringLiteral("/select-branch");
        decision.reasonLine = QStringLiteral("ROUTER: Redirecting to /select-branch (needs branch)");
        return decision;
    }
    // Returns for every remaining signed-in user, so the rules below deal only with signed-out
    // users and sessions still loading.
    if (signedIn) {
        decision.reasonLine = QStringLiteral("ROUTER: User is logged in, allowing navigation to ") + target;
        return decision;
    }
    // The next rule would send /server-setup to /login as well; this one comes first to log its
    // own reason.
    if (inputs.serverConfigured && target == QLatin1String("/server-setup")) {
        decision.redirectTo = QStringLiteral("/login");
        decision.reasonLine = QStringLiteral("ROUTER: Server already configured, redirecting to /login from server-setup");
        return decision;
    }
    if (inputs.serverConfigured && target != QLatin1String("/login")) {
        decision.redirectTo = QStringLiteral("/login");
        decision.reasonLine = QStringLiteral("ROUTER: Redirecting to /login (not logged in)");
        return decision;
    }
    // Without a server, /login is allowed besides /server-setup. Staying on either is silent, as
    // is staying on /login with a server configured.
    if (!inputs.serverConfigured && target != QLatin1String("/server-setup") &&
        target != QLatin1String("/login")) {
        decision.redirectTo = QStringLiteral("/server-setup");
        decision.reasonLine = QStringLiteral("ROUTER: Redirecting to /server-setup (not configured)");
    }
    return decision;
}
