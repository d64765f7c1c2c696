// The table map's floor plan: the room group's placed tables over its wall lines.
#include "features/table_map/table_map_screen_state.h"

#include "core/utils/bidi_text.h"
#include "core/app_services.h"
#include "core/utils/clock.h"
#include "features/table_map/floor_plan.h"
#include "features/table_map/seat_occupancy.h"
#include "features/table_map/seat_tile_values.h"

#include <QColor>
#include <QVariantMap>

namespace {
// Keeps the alpha byte, which a QColor built directly from the number would drop. The text is
// "#AARRGGBB", the order QML reads: 0x80FF0000 becomes "#80ff0000".
QString colorText(quint32 argb) { return QColor::fromRgba(argb).name(QColor::HexArgb); }
} // namespace

double TableMapScreenState::floorPlanLabelSize(double availableWidth) { return FloorPlan::labelSize(availableWidth); }

// Takes the current map data, works out occupancy and minutes for each seat, has FloorPlan lay
// them out and converts the result to plain maps for QML. Each call builds the plan anew from the
// data and the clock.
QVariantMap TableMapScreenState::floorPlan() const {
    // The data is dereferenced and services() used only past this check. The early result has no
    // other key than "empty", so a reader must look at that one before width, lines or markers.
    if (!_data || !isBound())
        return {{QStringLiteral("empty"), true}};
    // In UTC: each tile counts its minutes against it, and a local time would ask the system for
    // its time zone at every seat.
    const QDateTime now = services().clock().now().toUTC();
    FloorPlan::Inputs inputs;
    inputs.seats = _data->seats;
    inputs.sections = _data->sections;
    inputs.lines = _data->floorPlanLines;
    inputs.selectedRoomGroup = _selection.roomGroupId;
    // Seats of all room groups get an entry in both maps; the selected group is handed to the plan
    // separately.
    for (const Seat &seat : _data->seats) {
        const Cart *cart = SeatOccupancy::activeCartForSeat(seat.id, *_data);
        inputs.occupied.insert(seat.id, cart != nullptr);
        // A free seat has no cart, hence no time, and gets 0; so does an occupied one whose time
        // cannot be read. The occupied map tells the two apart. With the newest item at 10:00:00
        // UTC and now at 10:45:30, the 2730 seconds give 45.
        inputs.minutesSince.insert(seat.id, minutesSince(cartLastItemAt(cart), now).value_or(0));
    }
    const FloorPlan::Plan plan = FloorPlan::build(inputs);
    QVariantList lines;
    // Each line carries its own colour and a second one mixed towards white, so the view can
    // choose either without asking for the plan again.
    for (const FloorPlan::Line &line : plan.lines)
        lines.append(QVariantMap{{QStringLiteral("x1"), line.x1},
                                 {QStringLiteral("y1"), line.y1},
                                 {QStringLiteral("x2"), line.x2},
                                 {QStringLiteral("y2"), line.y2},
                                 {QStringLiteral("colour"), colorText(line.color)},
                                 {QStringLiteral("darkColour"), colorText(FloorPlan::towardsWhite(line.color, 0.35))},
                                 {QStringLiteral("thickness"), line.thickness}});
    QVariantList markers;
    // The name is stripped of bidi controls as in seatTile(), so grid and plan show the same text,
    // while the seat id is passed on unchanged for lookups.
    for (const FloorPlan::Marker &marker : plan.markers)
        markers.append(QVariantMap{{QStringLiteral("seatId"), marker.seatId},
                                   {QStringLiteral("name"), withoutBidiControls(marker.name)},
                                   {QStringLiteral("left"), marker.left},
                                   {QStringLiteral("top"), marker.top},
                                   {QStringLiteral("width"), marker.width},
                                   {QStringLiteral("height"), marker.height},
                                   {QStringLiteral("circle"), marker.circle},
                                   {QStringLiteral("rotation"), marker.rotation},
                                   {QStringLiteral("occupied"), marker.occupied},
                                   {QStringLiteral("text"), colorText(marker.text)},
                                   {QStringLiteral("border"), colorText(marker.border)},
                                   {QStringLiteral("fill"), colorText(marker.fill)}});
    // QML reads these keys by name, so renaming one means changing the QML as well. Without lines
    // or markers the lists are present but empty.
    return {{QStringLiteral("empty"), plan.empty},
            {QStringLiteral("width"), plan.width},
            {QStringLiteral("height"), plan.height},
            {QStringLiteral("lines"), lines},
            {QStringLiteral("markers"), markers}};
}
