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
