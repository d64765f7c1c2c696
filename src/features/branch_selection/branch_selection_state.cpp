/*
 * Turns the session's state into view properties and sends the user onward after a choice or a
 * logout. Session changes arrive at one handler, which notifies the view and, for a single branch,
 * queues the selection a tap would make. Both routes meet in the same selection task, which waits
 * for the session to take the branch before it navigates. A flag keeps repeated session changes
 * from queueing that automatic selection twice.
 */
#include "features/branch_selection/branch_selection_state.h"

#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "shared/entry/entry_branding.h"

#include <QPointer>
#include <QTimer>

namespace {
const QString branchSelectionStateComponent = QStringLiteral("BranchSelection");

// The checks run from the outside in, since each level is reached through the one before; a gap at
// one of them gives an empty list.
QList<UserBranch> branchesOf(const AsyncValue<AuthState> &session) {
    if (!session.data || !session.data->user || !session.data->user->branches)
        return {};
    return *session.data->user->branches;
}
} // namespace

BranchSelectionState::BranchSelectionState(QObject *parent) : ScreenState(parent) {}

bool BranchSelectionState::sessionLoading() const { return !isBound() || services().authState().value().isLoading; }

// Empty both without an error and before binding; autoSelecting takes empty to mean that no error
// stands in the way.
QString BranchSelectionState::sessionError() const {
    return isBound() && services().authState().value().hasError() ? services().authState().value().errorText : QString();
}

bool BranchSelectionState::autoSelecting() const {
    return isBound() && !sessionLoading() && sessionError().isEmpty() &&
           branchesOf(services().authState().value()).size() == 1;
}

QVariantList BranchSelectionState::branches() const {
    QVariantList list;
    if (!isBound())
        return list;
    for (const UserBranch &branch : branchesOf(services().authState().value()))
        list.append(QVariantMap{{QStringLiteral("id"), branch.id}, {QStringLiteral("name"), branch.name}});
    return list;
}

// Unbound gives 0, in step with the empty list from branches.
int BranchSelectionState::branchCount() const {
    return isBound() ? static_cast<int>(branchesOf(services().authState().value()).size()) : 0;
}

void BranchSelectionState::start() {
    AppServices &services = this->services();
    _branding = new EntryBranding(services, {}, this);
    _branding->load();
    // Connected before the first rebuild, so a change that follows from it is not missed.
    connect(&services.authState(), &AuthStateProvider::changed, this, &BranchSelectionState::rebuild);
    rebuild();
}

void BranchSelectionState::rebuild() {
    emit changed();
    // A hidden screen returns before the flag is set, so a later session change can still start
    // the selection once it is shown.
    if (!autoSelecting() || _autoSelectRunning || !isShown())
        return;
    // After the current frame, as a tap would: the one branch is chosen and staff selection
    // follows. Once per screen: the session change it causes rebuilds the page stack anyway.
    _autoSelectRunning = true;
    // The id is copied now, so the queued call does not depend on the session's list at that time.
    const QString only = branchesOf(services().authState().value()).constFirst().id;
    QTimer::singleShot(0, this, [this, only] { selectBranch(only); });
}

void BranchSelectionState::selectBranch(const QString &branchId) {
    runTask(_selectBranch(branchId), branchSelectionStateComponent);
}

QCoro::Task<> BranchSelectionState::_selectBranch(QString branchId) {
    // The session change may destroy this screen during the wait, so members are reached through
    // the guarded pointer afterwards.
    QPointer<BranchSelectionState> self(this);
    co_await services().authState().notifier().selectBranch(branchId);
    if (!self)
        co_return;
    if (self->isShown())
        self->go(QStringLiteral("/select-staff"));
}

void BranchSelectionState::logout() { runTask(_logout(), branchSelectionStateComponent); }

QCoro::Task<> BranchSelectionState::_logout() {
    QPointer<BranchSelectionState> self(this);
    co_await services().authState().notifier().logout();
    // Existence is tested before visibility, because the second test calls into the object.
    if (self && self->isShown())
        self->go(QStringLiteral("/login"));
}
