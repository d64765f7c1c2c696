#include "core/error/message_geometry.h"

namespace {
constexpr qreal edge = 16;
constexpr qreal wideThreshold = 392;
constexpr qreal wideWidth = 360;
} // namespace

MessageMargins messageMargins(qreal screenWidth) {
    MessageMargins margins;
    margins.left = screenWidth > wideThreshold ? screenWidth - wideWidth - edge : edge;
    margins.right = edge;
    margins.bottom = edge;
    return margins;
}

MessagePlacement messagePlacement(const MessagePlacementInput &input) {
    MessagePlacement placement;
    const bool roomHeld = input.noticeHeld && input.noticeHeight > 0;
    placement.room = roomHeld ? input.noticeHeight + input.margin : 0;
    if (input.notice || (roomHeld && input.cardHeight <= input.noticeHeight))
        placement.cardBottom = input.margin;
    else
        placement.cardBottom = placement.room + input.pageClearance + input.margin;
    return placement;
}
