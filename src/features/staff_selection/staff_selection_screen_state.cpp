/*
 * Shows the staff of the session's selected branch, writes the chosen member to the session and
 * then goes to that branch's map. The getters read the session and the staff cache at each call
 * instead of keeping copies, so a change in either only has to be signalled. start() connects
 * those signals, and rebuild() requests the list when the branch changes or leaves for the branch
 * selection when there is none. The actions run as tasks that first wait for the session to be
 * written and navigate only if the screen is still there and shown.
 */
#include "features/staff_selection/staff_selection_screen_state.h"

#include "core/app_services.h"
#include "core/auth/auth_state_provider.h"
#include "core/providers/staff_provider.h"
#include "core/utils/ids.h"
#include "shared/pin/pin_dialogs.h"
#include "shared/entry/entry_branding.h"

#include <QColor>
#include <QPointer>
#include <QTimer>

namespace {
const QString staffSelectionStateComponent = QStringLiteral("StaffSelection");
} // namespace

StaffSelectionScreenState::StaffSelectionScreenState(QObject *parent) : ScreenState(parent) {}

QColor StaffSelectionScreenState::avatarColor(int index) {
    // Blue, green, orange, purple, red, teal, indigo, pink.
    static const QColor colors[] = {QColor(0x21, 0x96, 0xF3), QColor(0x4C, 0xAF, 0x50), QColor(0xFF, 0x98, 0x00),
                                    QColor(0x9C, 0x27, 0xB0), QColor(0xF4, 0x43, 0x36), QColor(0x00, 0x96, 0x88),
                                    QColor(0x3F, 0x51, 0xB5), QColor(0xE9, 0x1E, 0x63)};
    // The remainder of a negative number is negative in C++, so the second step brings it back
    // into 0 to 7: -1 gives 7 (pink), 8 gives 0 (blue).
    return colors[((index % 8) + 8) % 8];
}

// Without services the screen counts as loading, so QML may read the property before start().
bool StaffSelectionScreenState::sessionLoading() const { return !isBound() || services().authState().value().isLoading; }

QString StaffSelectionScreenState::sessionError() const {
    return isBound() && services().authState().value().hasError() ? services().authState().value().errorText : QString();
}

std::optional<QString> StaffSelectionScreenState::selectedBranchId() const {
    if (!isBound())
        return std::nullopt;
    const auto &session = services().authState().value();
    // A session being reloaded gives no branch even if it still holds data. Callers must therefore
    // not take "none" for "nobody chose a branch"; rebuild() checks for loading and errors itself.
    if (session.isLoading || !session.data)
        return std::nullopt;
    return session.data->selectedBranchId;
}

bool StaffSelectionScreenState::severalBranches() const {
    if (!isBound())
        return false;
    const auto &session = services().authState().value();
    return session.data && session.data->user && session.data->user->branches &&
           session.data->user->branches->size() > 1;
}

bool StaffSelectionScreenState::staffLoading() const {
    const auto branch = selectedBranchId();
    if (!branch)
        return false;
    const auto value = services().staffProvider().peek(*branch);
    // A value with neither data nor error has no result yet. Counting it as loading keeps the
    // screen from showing an empty staff list before the first reply.
    return value.isLoading || (!value.hasData() && !value.hasError());
}

QString StaffSelectionScreenState::staffError() const {
    const auto branch = selectedBranchId();
    if (!branch)
        return {};
    const auto value = services().staffProvider().peek(*branch);
    // Held back while a new load runs, so staffLoading() and staffError() do not both report at
    // once.
    return value.hasError() && !value.isLoading ? value.errorText : QString();
}

QList<StaffMember> StaffSelectionScreenState::members() const {
    const auto branch = selectedBranchId();
    if (!branch)
        return {};
    const auto value = services().staffProvider().peek(*branch);
    return value.data.value_or(QList<StaffMember>());
}

QVariantList StaffSelectionScreenState::staff() const {
    QVariantList list;
    for (const StaffMember &member : members())
        list.append(QVariantMap{{QStringLiteral("id"), member.id},
                                {QStringLiteral("firstName"), member.firstName},
                                {QStringLiteral("lastName"), member.lastName},
                                {QStringLiteral("fullName"), member.fullName()},
                                {QStringLiteral("initials"), member.initials()}});
    return list;
}

QString StaffSelectionScreenState::title() const {
    return _branding ? _branding->displayName() : EntryBranding::fallbackName;
}

void StaffSelectionScreenState::start() {
    AppServices &services = this->services();
    _branding = new EntryBranding(services, {}, this);
    connect(_branding, &EntryBranding::changed, this, &StaffSelectionScreenState::changed);
    // Loaded only after the connection above, so a change signalled during the call is not missed.
    _branding->load();
    connect(&services.authState(), &AuthStateProvider::changed, this, &StaffSelectionScreenState::rebuild);
    connect(services.staffProvider().notifier(), &KeyedCacheSignals::changed, this, [this](const QString &key) {
        // The cache signals for every branch by key; other branches' lists do not concern this
        // screen.
        if (key == _watchedBranch)
            emit changed();
    });
    // The connections report later changes only; a session that is already there is picked up
    // here.
    rebuild();
}

void StaffSelectionScreenState::rebuild() {
    const auto &session = services().authState().value();
    const auto branch = selectedBranchId();
    // A missing branch alone is not enough: while the session loads or has failed, the screen
    // stays and shows that.
    if (!session.isLoading && !session.hasError() && !branch) {
        // No branch chosen: branch selection comes first (after the current frame).
        if (!_leavingForBranchSelection && isShown()) {
            // Set before the timer fires, so further session changes in the meantime queue no
            // second navigation.
            _leavingForBranchSelection = true;
            QTimer::singleShot(0, this, [this] { go(QStringLiteral("/select-branch")); });
        }
    }
    if (branch && *branch != _watchedBranch) {
        // Remembered before the read starts: the cache's signals for this branch then pass the
        // filter in start(), and repeated session changes with the same branch start no further
        // read.
        _watchedBranch = *branch;
        // The list is fetched once per run; the peek above shows it as it arrives.
        auto read = [](AppServices &services, QString branchId) -> QCoro::Task<> {
            try {
                co_await services.staffProvider().read(branchId);
            } catch (...) {
                // The failure is the list's value: the screen shows it.
            }
        };
        // The task can outlive this call, while the lambda object ends with it. That is why the
        // lambda captures nothing and takes its inputs as parameters, which the coroutine keeps in
        // its own frame.
        runTask(read(services(), *branch), staffSelectionStateComponent);
    }
    emit changed();
}

void StaffSelectionScreenState::selectStaff(const QString &staffId) {
    // Looked up in the list as it stands now; an id that is no longer in it does nothing.
    for (const StaffMember &member : members()) {
        if (member.id == staffId) {
            runTask(_selectStaff(member), staffSelectionStateComponent);
            return;
        }
    }
}

// The member is taken by value because the list it comes from is a temporary that is gone once the
// task waits.
QCoro::Task<> StaffSelectionScreenState::_selectStaff(StaffMember member) {
    // Taken before the first wait: the screen can be destroyed while the keypad is open or the
    // session is written, and this pointer then turns null.
    QPointer<StaffSelectionScreenState> self(this);
    AppServices &services = this->services();
    // Blanks around the PIN are dropped, so " 1234 " is asked for as "1234", and a PIN of blanks
    // only counts as none and opens no keypad.
    const std::optional<QString> pin =
        member.posPin ? std::optional<QString>(member.posPin->trimmed()) : std::nullopt;
    if (pin && !pin->isEmpty()) {
        const bool confirmed = co_await StaffPinDialog::show(services.dialogs(), services.haptics(), *pin, member.fullName());
        if (!confirmed)
            co_return;
    }
    // The branch of the moment the choice is written: the key of the map route follows from it.
    co_await services.authState().notifier().selectStaff(member.id);
    if (!self || !self->isShown())
        co_return;
    // Read again after the waits, since the branch may have changed since the tap; without one the
    // screen stays where it is.
    const auto branch = self->selectedBranchId();
    if (branch)
        self->go(QStringLiteral("/map/") + Ids::branchKey(*branch));
}

void StaffSelectionScreenState::changeBranch() { runTask(_changeBranch(), staffSelectionStateComponent); }

QCoro::Task<> StaffSelectionScreenState::_changeBranch() {
    QPointer<StaffSelectionScreenState> self(this);
    co_await services().authState().notifier().clearBranchAndStaffSelection();
    if (self && self->isShown())
        self->go(QStringLiteral("/select-branch"));
}

void StaffSelectionScreenState::logout() { runTask(_logout(), staffSelectionStateComponent); }

QCoro::Task<> StaffSelectionScreenState::_logout() {
    QPointer<StaffSelectionScreenState> self(this);
    co_await services().authState().notifier().logout();
    if (self && self->isShown())
        self->go(QStringLiteral("/login"));
}
