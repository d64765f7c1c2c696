#pragma once

#include "core/models/floor_plan_line.h"
#include "core/models/seat.h"
#include "core/models/section.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// The floor plan as geometry: the placed tables of a room group (or of the branch) and its wall
// lines in pixels of the plan, each table colored by how long its cart has been waiting. Seat
// and line coordinates are grid units of 120 px; the plan leaves 2 units beyond the outermost
// table centres on every side.
namespace FloorPlan {

inline constexpr double gridUnit = 120;

struct Marker {
    QString seatId;
    QString name;
    double left = 0; // px of the plan
    double top = 0;
    double width = 0;
    double height = 0;
    bool circle = true;
    double rotation = 0; // degrees, clockwise
    bool occupied = false;
    quint32 text = 0; // ARGB
    quint32 border = 0;
    quint32 fill = 0;
};

struct Line {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0; // px of the plan
    quint32 color = 0;                    // ARGB
    double thickness = 3;
};

struct Plan {
    bool empty = true; // no placed table: "Keine Tischpositionen definiert"
    double width = 0;
    double height = 0;
    QList<Line> lines;
    QList<Marker> markers;
};

struct Inputs {
    QList<Seat> seats;
    QList<Section> sections;
    QList<FloorPlanLine> lines;
    QHash<QString, bool> occupied;
    QHash<QString, qint64> minutesSince;
    std::optional<QString> selectedRoomGroup;
    bool dark = false;
};

Plan build(const Inputs &inputs);

// The colour of a line: "#" removed, "FF" in front, read as hexadecimal ARGB; a text that is not
// hexadecimal gives the default grey.
quint32 parseColor(const QString &text);
inline constexpr quint32 defaultLineColor = 0xFF374151;
// The dark theme lightens line colours 35 % of the way to white.
quint32 towardsWhite(quint32 argb, double share);
// The table names' font size for the plan's available width: W / 60 within 16 to 28.
double labelSize(double availableWidth);
// Free green; occupied blue below 30 minutes, amber to 59, red from 60 (text, border, fill).
struct Colors {
    quint32 text;
    quint32 border;
    quint32 fill;
};
Colors colors(bool occupied, qint64 minutes);

} // namespace FloorPlan
