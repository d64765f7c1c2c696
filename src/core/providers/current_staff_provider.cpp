/*
 * Keeps one value in step with the session and the staff list. Either signal leads to recompute(),
 * which publishes none or the loading state at once; settle() then awaits read() and publishes its
 * result or error. The generation counter ties the two together, so only the latest run may
 * publish.
 */
#include "core/providers/current_staff_provider.h"

#include "core/auth/auth_state_provider.h"
#include "core/providers/staff_provider.h"
#include "core/utils/detached.h"
#include "core/utils/exception_text.h"

#include <QPointer>

CurrentStaffProvider::CurrentStaffProvider(AuthStateProvider &session, StaffProvider &staff, QObject *parent)
    : QObject(parent), _session(session), _staff(staff) {
    connect(&_session, &AuthStateProvider::changed, this, &CurrentStaffProvider::recompute);
    // Lists of branches other than the selected one are ignored.
    connect(_staff.notifier(), &KeyedCacheSignals::changed, this, [this](const QString &key) {
        const auto current = selection();
        if (current && current->branchId == key)
            recompute();
    });
    // The signals tell only of later changes; the state at construction is taken here.
    recompute();
}

StaffMember CurrentStaffProvider::placeholder(const QString &staffId) {
    StaffMember member;
    member.id = staffId;
    member.firstName = QStringLiteral("Unknown");
    member.lastName = QStringLiteral("User");
    return member;
}

std::optional<CurrentStaffProvider::Selection> CurrentStaffProvider::selection() const {
    const auto &session = _session.value();
    // A session that failed counts as no selection, not as an error of this provider.
    if (session.isLoading || session.hasError() || !session.data)
        return std::nullopt;
    const auto &state = *session.data;
    if (!state.selectedBranchId || !state.selectedStaffId)
        return std::nullopt;
    return Selection{*state.selectedBranchId, *state.selectedStaffId};
}

QCoro::Task<CurrentStaff> CurrentStaffProvider::read() {
    const auto current = selection();
    if (!current)
        co_return CurrentStaff{};
    const StaffList staff = co_await _staff.read(current->branchId);
    for (const StaffMember &member : staff) {
        if (member.id == current->staffId)
            co_return CurrentStaff(member);
    }
    co_return CurrentStaff(placeholder(current->staffId));
}

void CurrentStaffProvider::recompute() {
    // Counted up before the selection is looked at, so a run still waiting is outdated even when
    // the selection has just become empty.
    const quint64 generation = ++_generation;
    if (!selection()) {
        _value = AsyncValue<CurrentStaff>{false, CurrentStaff{}, nullptr, {}};
        emit changed();
        return;
    }
    // Only the flag changes: the previous member stays readable while the list loads.
    _value.isLoading = true;
    emit changed();
    runDetached(settle(generation), QStringLiteral("CurrentStaffProvider"));
}

QCoro::Task<> CurrentStaffProvider::settle(quint64 generation) {
    // The provider may be destroyed during the wait, so the pointer is tested before any member is
    // touched. If run 1 waits while a change starts run 2, run 1 finds 1 != 2 and drops its
    // result.
    QPointer<CurrentStaffProvider> self(this);
    AsyncValue<CurrentStaff> next;
    try {
        next.data = co_await read();
    } catch (...) {
        next.error = std::current_exception();
        next.errorText = exceptionText(next.error);
    }
    if (!self || generation != _generation)
        co_return; // a newer selection or staff list took over
    if (next.hasError())
        next.data = _value.data; // the previous value stays readable beside the error
    _value = std::move(next);
    emit changed();
}
