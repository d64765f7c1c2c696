/*
 * Turns a stored shift closure and the staff list into the maps and names QML shows. The functions
 * keep no state: the caller passes in the entry, or the staff with the selected ids, and gets a
 * freshly built value.
 */
#include "features/shift_closure/shift_closure_view_model.h"

#include "core/utils/money.h"
#include "features/closing/closing_texts.h"

namespace ShiftClosureViewModel {

QVariantMap historyCard(const ShiftClosureHistoryEntry &entry) {
    // Parsed once, so title and time rest on the same instant. The change to local time can move
    // the day: 23:30 UTC on 14 December shows as "15.12.2026" and "00:30" on a clock one hour
    // ahead.
    const std::optional<QDateTime> created = parseClosingDateTime(entry.createdAt);
    QString subtitle = QString::number(entry.totalOrders) + QStringLiteral(" Rechnungen");
    if (!entry.staffNames.isEmpty())
        subtitle += QStringLiteral(" • ") + entry.staffNames.join(QStringLiteral(", "));
    return {{QStringLiteral("id"), entry.id},
            {QStringLiteral("title"),
             created ? created->toLocalTime().toString(QStringLiteral("dd.MM.yyyy")) : entry.date},
            {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("revenue"), Money::formatEuroPoint(entry.totalRevenue)},
            {QStringLiteral("time"),
             created ? created->toLocalTime().toString(QStringLiteral("HH:mm")) : QString()}};
}

// Ticks go by id, so two members of the same name keep separate check marks.
QVariantList staffRows(const QList<StaffMember> &staff, const QStringList &selection) {
    QVariantList rows;
    for (const StaffMember &member : staff)
        rows.append(QVariantMap{{QStringLiteral("id"), member.id},
                                {QStringLiteral("name"), member.fullName()},
                                {QStringLiteral("checked"), selection.contains(member.id)}});
    return rows;
}

QStringList selectedNames(const QList<StaffMember> &staff, const QStringList &selection) {
    QStringList names;
    for (const StaffMember &member : staff) {
        if (selection.contains(member.id))
            names.append(member.fullName());
    }
    return names;
}

} // namespace ShiftClosureViewModel
