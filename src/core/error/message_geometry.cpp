#include "core/error/message_geometry.h"

#include <algorithm>

namespace {
constexpr qreal edge = 16;
constexpr qreal wideThreshold = 392;
constexpr qreal wideWidth = 360;
} // namespace

MessageMargins messageMargins(qreal screenWidth, qreal pageClearance) {
    MessageMargins margins;
    margins.left = screenWidth > wideThreshold ? screenWidth - wideWidth - edge : edge;
    margins.right = edge;
    margins.bottom = std::max<qreal>(0, pageClearance) + edge;
    return margins;
}
