/*
 * Maps widths and the view mode to layout choices through fixed breakpoints, without keeping
 * state.
 */
#include "features/table_map/map_layout.h"

namespace {
constexpr double wide = 800;
} // namespace

namespace MapLayout {

Header header(double screenWidth) {
    return Header{screenWidth >= wide, screenWidth > 600, screenWidth >= 360, screenWidth >= wide};
}

// "open" is tested first and so holds at every width; an unknown mode ends as the sidebar on a
// wide area.
QString body(double availableWidth, const QString &viewMode) {
    if (viewMode == QLatin1String("open"))
        return QStringLiteral("open");
    if (availableWidth < wide)
        return QStringLiteral("strips");
    return viewMode == QLatin1String("plan") ? QStringLiteral("plan") : QStringLiteral("sidebar");
}

Grid grid(double areaWidth) {
    Grid grid;
    if (areaWidth >= 1400) {
        grid.columns = 5;
    } else if (areaWidth >= 1100) {
        grid.columns = 4;
    } else if (areaWidth >= wide) {
        // Same column count as the step above, so tighter spacing and smaller texts make up for
        // the narrower tiles. From 620 to below 800 the default sizes return with three columns.
        grid.columns = 4;
        grid.spacing = 12;
        grid.compact = true;
        grid.nameSize = 22;
        grid.statusSize = 11;
        grid.durationSize = 10;
    } else if (areaWidth >= 620) {
        grid.columns = 3;
    }
    return grid;
}

bool showsFloorPlan(double areaWidth, const QString &viewMode, bool hasFloorPlan) {
    return areaWidth >= wide && viewMode == QLatin1String("plan") && hasFloorPlan;
}

} // namespace MapLayout
