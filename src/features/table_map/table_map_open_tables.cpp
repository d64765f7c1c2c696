// The table map's "open" view: the branch's open carts, the most recently active first.
#include "features/table_map/table_map_screen_state.h"

#include "core/utils/bidi_text.h"
#include "core/routing/route_paths.h"
#include "features/table_map/open_tables.h"

#include <QVariantMap>

// Built from `_data` on each call, with nothing cached. When no entry is listed, or no data has
// arrived yet, the map holds only "empty" = true, so the other keys may be read only after
// checking it.
QVariantMap TableMapScreenState::openTables() const {
    QVariantMap view;
    const QList<OpenTables::Entry> all = _data ? OpenTables::entries(*_data) : QList<OpenTables::Entry>();
    const QList<OpenTables::Entry> shown = OpenTables::listed(all, _openTablesSectionFilter);
    view.insert(QStringLiteral("empty"), shown.isEmpty());
    if (shown.isEmpty())
        return view;
    // Sums the listed entries only, so the total follows the section filter just as the count
    // does: rows of 12.50 and 7.30 give 19.80, formatted once at the end.
    double total = 0;
    QVariantList rows;
    for (const OpenTables::Entry &entry : shown) {
        total += entry.amount;
        rows.append(QVariantMap{
            {QStringLiteral("title"), withoutBidiControls(OpenTables::title(entry))},
            {QStringLiteral("section"), entry.section ? withoutBidiControls(entry.section->name) : QString()},
            {QStringLiteral("time"), entry.lastActivity.toString(QStringLiteral("dd.MM.yyyy HH:mm"))},
            {QStringLiteral("amount"), OpenTables::formatAmount(entry.amount)},
            {QStringLiteral("pieces"), QString::number(OpenTables::pieces(entry.cart)) + QStringLiteral(" Pos.")},
            {QStringLiteral("seatId"), OpenTables::orderSeatId(entry.cart)}});
    }
    QVariantList chips;
    // Taken from all entries rather than the listed ones, so that choosing one section does not
    // take away the chips of the others.
    const QList<Section> sections = OpenTables::chipSections(all);
    if (!sections.isEmpty()) {
        chips.append(QVariantMap{{QStringLiteral("id"), QStringLiteral("all")},
                                 {QStringLiteral("name"), QStringLiteral("Alle")},
                                 {QStringLiteral("selected"), _openTablesSectionFilter == QLatin1String("all")}});
        for (const Section &section : sections)
            chips.append(QVariantMap{{QStringLiteral("id"), section.id},
                                     {QStringLiteral("name"), withoutBidiControls(section.name)},
                                     {QStringLiteral("selected"), _openTablesSectionFilter == section.id}});
    }
    view.insert(QStringLiteral("countText"), QString::number(shown.size()) + QStringLiteral(" Tische offen"));
    view.insert(QStringLiteral("totalText"), OpenTables::formatAmount(total));
    view.insert(QStringLiteral("chips"), chips);
    view.insert(QStringLiteral("rows"), rows);
    return view;
}

// The choice is not stored, and `reopen()` sets it back to "all". Emitting `changed()` is enough
// without a rebuild, because the filter is applied inside `openTables()`.
void TableMapScreenState::selectOpenTablesFilter(const QString &sectionId) {
    if (sectionId.isEmpty() || sectionId == _openTablesSectionFilter)
        return;
    _openTablesSectionFilter = sectionId;
    emit changed();
}

// The id goes into the route as given, whereas `openSeat()` first passes its id through
// `Ids::withoutSeatPrefix`.
void TableMapScreenState::openCartSeat(const QString &seatId) {
    if (active())
        go(RoutePaths::order(_branchId, seatId));
}
