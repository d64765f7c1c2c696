/*
 * Turns seats and wall lines in grid units into pixel geometry for drawing. build() first picks
 * the seats that count, then takes the plan's origin and size from their centres, and maps both
 * lines and tables through that same origin so they stay aligned. The colour helpers work on
 * packed ARGB values and keep no state.
 */
#include "features/table_map/floor_plan.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace FloorPlan {

// The "FF" in front makes six digits opaque: "#374151" reads as FF374151. With eight digits the
// mask cuts that prefix off again, so the text's own alpha stays.
quint32 parseColor(const QString &text) {
    QString digits = text;
    digits.remove(QLatin1Char('#'));
    bool ok = false;
    const quint64 value = (QStringLiteral("FF") + digits).toULongLong(&ok, 16);
    // Without digits the "FF" alone would still parse, hence the separate test for an empty text.
    if (!ok || digits.isEmpty())
        return defaultLineColor;
    return quint32(value & 0xFFFFFFFFu);
}

quint32 towardsWhite(quint32 argb, double share) {
    // Each channel moves by its distance to 255 times the share: 55 at 0.35 becomes 55 + 70 = 125.
    // Alpha is left as it was.
    const auto mix = [share](quint32 channel) { return quint32(std::lround(channel + (255.0 - channel) * share)); };
    const quint32 a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return (a << 24) | (mix(r) << 16) | (mix(g) << 8) | mix(b);
}

// The width counts between 960 and 1680 only; 1200 gives 20.
double labelSize(double availableWidth) { return std::clamp(availableWidth / 60.0, 16.0, 28.0); }

Colors colors(bool occupied, qint64 minutes) {
    if (!occupied)
        return {0xFF166534, 0xFF22C55E, 0xFFBBF7D0};
    if (minutes < 30)
        return {0xFF1E3A8A, 0xFF93C5FD, 0xFFDDEAFD};
    if (minutes < 60)
        return {0xFF78350F, 0xFFFBBF24, 0xFFFEF3C7};
    return {0xFF991B1B, 0xFFEF4444, 0xFFFECACA};
}

Plan build(const Inputs &inputs) {
    QSet<QString> groupSections;
    if (inputs.selectedRoomGroup) {
        for (const Section &section : inputs.sections) {
            if (section.roomGroup && *section.roomGroup == *inputs.selectedRoomGroup)
                groupSections.insert(section.id);
        }
    }
    QList<Seat> placed;
    for (const Seat &seat : inputs.seats) {
        // Later code dereferences x and y unchecked, so a seat lacking either must be dropped
        // here.
        if (seat.x && seat.y && seat.active && (!inputs.selectedRoomGroup || groupSections.contains(seat.section)))
            placed.append(seat);
    }
    Plan plan;
    if (placed.isEmpty())
        return plan;
    plan.empty = false;
    double minX = *placed.first().x, maxX = minX, minY = *placed.first().y, maxY = minY;
    for (const Seat &seat : placed) {
        minX = std::min(minX, *seat.x);
        maxX = std::max(maxX, *seat.x);
        minY = std::min(minY, *seat.y);
        maxY = std::max(maxY, *seat.y);
    }
    // Tables at x 3 and 7 give (7 - 3 + 4) * 120 = 960 px, with centres at 240 and 720. Lines do
    // not widen the plan.
    plan.width = (maxX - minX + 4) * gridUnit;
    plan.height = (maxY - minY + 4) * gridUnit;
    const auto px = [&](double x) { return (x - minX + 2) * gridUnit; };
    const auto py = [&](double y) { return (y - minY + 2) * gridUnit; };

    for (const FloorPlanLine &source : inputs.lines) {
        if (inputs.selectedRoomGroup && source.roomGroup != *inputs.selectedRoomGroup)
            continue;
        Line line;
        line.x1 = px(source.startX);
        line.y1 = py(source.startY);
        line.x2 = px(source.endX);
        line.y2 = py(source.endY);
        line.color = parseColor(source.color.value_or(QStringLiteral("#374151")));
        if (inputs.dark)
            line.color = towardsWhite(line.color, 0.35);
        line.thickness = source.thickness.value_or(3.0);
        plan.lines.append(line);
    }

    for (const Seat &seat : placed) {
        Marker marker;
        marker.seatId = seat.id;
        marker.name = seat.name;
        marker.occupied = inputs.occupied.value(seat.id, false);
        // An occupied seat without a known time counts as 0 minutes and shows blue.
        const Colors c = colors(marker.occupied, inputs.minutesSince.value(seat.id, 0));
        marker.text = c.text;
        marker.border = c.border;
        marker.fill = c.fill;
        const QString size = seat.size.value_or(QString());
        // An unknown or missing size counts as 1.0. A large rectangle without its own measures
        // becomes 336 by 168 px.
        const double base = gridUnit * (size == QLatin1String("small") ? 0.7 : size == QLatin1String("large") ? 1.4 : 1.0);
        const QString shape = seat.shape.value_or(QStringLiteral("circle"));
        if (shape == QLatin1String("rectangle")) {
            marker.width = base * seat.width.value_or(2.0);
            marker.height = base * seat.height.value_or(1.0);
        } else {
            marker.width = base;
            marker.height = base;
        }
        marker.circle = shape == QLatin1String("circle");
        // px() and py() give the table's centre; half the size leads to the top left corner before
        // rotation.
        marker.left = px(*seat.x) - marker.width / 2;
        marker.top = py(*seat.y) - marker.height / 2;
        marker.rotation = seat.rotation.value_or(0.0);
        plan.markers.append(marker);
    }
    return plan;
}

} // namespace FloorPlan
