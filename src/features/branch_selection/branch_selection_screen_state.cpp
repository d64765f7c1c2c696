/*
 * Presents the session's branches and carries a choice into the session. Every getter reads the
 * live session state, so nothing is cached here; a session change just emits one signal that makes
 * the view read all properties again. The same handler also picks the branch itself when there is
 * exactly one. Choosing and logging out run as tasks that navigate only if the screen is still
 * there and shown once the session call returns.
 */
#include "features/branch_selection/branch_selection_screen_state.h"

#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "shared/entry/entry_branding.h"

#include <QPointer>
#include <QTimer>

namespace {
const QString branchSelectionStateComponent = QStringLiteral("BranchSelection");

// Missing data, user or branch list all come out as an empty list, so callers need no checks of
// their own.
QList<UserBranch> branchesOf(const AsyncValue<AuthState> &session) {
    if (!session.data || !session.data->user || !session.data->user->branches)
        return {};
    return *session.data->user->branches;
}
} // namespace

BranchSelectionScreenState::BranchSelectionScreenState(QObject *parent) : ScreenState(parent) {}

// An unbound screen counts as loading, which keeps a view that reads early from reaching for the
// services.
bool BranchSelectionScreenState::sessionLoading() const { return !isBound() || services().authState().value().isLoading; }

QString BranchSelectionScreenState::sessionError() const {
    return isBound() && services().authState().value().hasError() ? services().authState().value().errorText : QString();
}

// Loading and error are ruled out first, because the branch list is read without regard to either.
bool BranchSelectionScreenState::autoSelecting() const {
    return isBound() && !sessionLoading() && sessionError().isEmpty() &&
           branchesOf(services().authState().value()).size() == 1;
}

QVariantList BranchSelectionScreenState::branches() const {
    QVariantList list;
    if (!isBound())
        return list;
    for (const UserBranch &branch : branchesOf(services().authState().value()))
        list.append(QVariantMap{{QStringLiteral("id"), branch.id}, {QStringLiteral("name"), branch.name}});
    return list;
}

int BranchSelectionScreenState::branchCount() const {
    return isBound() ? static_cast<int>(branchesOf(services().authState().value()).size()) : 0;
}

void BranchSelectionScreenState::start() {
    AppServices &services = this->services();
    // Created before the first rebuild, so the signal emitted there already finds it set.
    _branding = new EntryBranding(services, {}, this);
    _branding->load();
    connect(&services.authState(), &AuthStateProvider::changed, this, &BranchSelectionScreenState::rebuild);
    // Called by hand because the session may be complete already and send no further change.
    rebuild();
}

void BranchSelectionScreenState::rebuild() {
    emit changed();
    if (!autoSelecting() || _autoSelectRunning || !isShown())
        return;
    // After the current frame, as a tap would: the one branch is chosen and staff selection
    // follows. Once per screen: the session change it causes rebuilds the page stack anyway.
    _autoSelectRunning = true;
    // There is a first element here, since autoSelecting has just required a size of 1.
    const QString only = branchesOf(services().authState().value()).constFirst().id;
    // With the screen as context, the call is dropped if the screen goes before the timer fires.
    QTimer::singleShot(0, this, [this, only] { selectBranch(only); });
}

void BranchSelectionScreenState::selectBranch(const QString &branchId) {
    runTask(_selectBranch(branchId), branchSelectionStateComponent);
}

// The id is taken by value, as the frame can outlive the caller's string.
QCoro::Task<> BranchSelectionScreenState::_selectBranch(QString branchId) {
    QPointer<BranchSelectionScreenState> self(this);
    co_await services().authState().notifier().selectBranch(branchId);
    if (!self)
        co_return;
    if (self->isShown())
        self->go(QStringLiteral("/select-staff"));
}

void BranchSelectionScreenState::logout() { runTask(_logout(), branchSelectionStateComponent); }

QCoro::Task<> BranchSelectionScreenState::_logout() {
    QPointer<BranchSelectionScreenState> self(this);
    co_await services().authState().notifier().logout();
    if (self && self->isShown())
        self->go(QStringLiteral("/login"));
}
