#pragma once

#include <QString>

// How the table map arranges itself by width. The header follows the screen width; the body the
// width left to it below the header; the seat grid the width of its own area.
namespace MapLayout {

struct Header {
    bool name = false;        // staff name and title beside the avatar: 800 and more
    bool logo = false;        // company logo: more than 600
    bool viewButtons = false; // the view-mode group: 360 and more
    bool planButton = false;  // its plan button: 800 and more
    bool operator==(const Header &) const = default;
};
Header header(double screenWidth);

// "open" (the open-tables list), "plan" (tab chips over the section), "sidebar" (sidebar beside
// the section) or "strips" (tab and section strips over the section). Below 800 a stored "plan"
// shows as the grid.
QString body(double availableWidth, const QString &viewMode);

struct Grid {
    int columns = 2;
    int spacing = 16;
    bool compact = false; // 800 to below 1100: smaller tile texts
    int nameSize = 28;
    int statusSize = 12;
    int durationSize = 11; // one size below the status word
    bool operator==(const Grid &) const = default;
};
Grid grid(double areaWidth);

// The section's floor plan instead of tiles: a wide area in the plan view with something to draw.
bool showsFloorPlan(double areaWidth, const QString &viewMode, bool hasFloorPlan);

} // namespace MapLayout
