/*
 * Plain functions of their arguments and two constants, holding no state, so both pickers get
 * equal answers for equal input.
 */
#include "shared/widgets/seat_grid_rules.h"

namespace SeatGridRules {

bool isNarrow(double windowWidth) { return windowWidth < narrowBelowWidth; }

int columnsFor(double windowWidth) { return isNarrow(windowWidth) ? 4 : 6; }

bool groupComesBefore(const QString &a, const QString &b) {
    const bool aMain = a == mainAreaName;
    const bool bMain = b == mainAreaName;
    // Two equal names give false both ways, as a sort's strict ordering requires.
    if (aMain != bMain)
        return aMain;
    return a < b;
}

bool nameMatches(const QString &name, const QString &search) {
    return search.isEmpty() || name.toLower().contains(search.toLower());
}

} // namespace SeatGridRules
