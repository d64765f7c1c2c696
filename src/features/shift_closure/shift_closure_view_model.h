#pragma once

#include "core/auth/models/staff_member.h"
#include "core/models/shift_closure_history_entry.h"
#include "core/utils/async_value.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// What the shift closure screen and its dialog show, as plain maps for QML.
namespace ShiftClosureViewModel {

// One history card: {id, title, subtitle, revenue, time}. Title and time in local time; a
// "createdAt" that does not parse gives the entry's "date" as written and no time.
QVariantMap historyCard(const ShiftClosureHistoryEntry &entry);

// The view of a cached list: "loading" until a first result; a reload keeps the list on screen;
// "error" for a failed newest load; otherwise "empty" or "list".
template <typename T> QString listState(const AsyncValue<QList<T>> &value) {
    if (value.isLoading && value.hasData())
        return value.data->isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
    if (value.isLoading)
        return QStringLiteral("loading");
    if (value.hasError())
        return QStringLiteral("error");
    if (value.hasData())
        return value.data->isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
    return QStringLiteral("loading");
}

// The dialog's check rows, in the staff list's order: {id, name, checked}. No PIN goes to QML.
QVariantList staffRows(const QList<StaffMember> &staff, const QStringList &selection);

// The names of the selected members in the staff list's order; a selected id that is not in
// the list adds no name.
QStringList selectedNames(const QList<StaffMember> &staff, const QStringList &selection);

} // namespace ShiftClosureViewModel
