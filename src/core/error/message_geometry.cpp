/*
 * Finds the card's place by collecting candidate x and y values, trying each pairing and keeping
 * the one that covers the least action area. Candidates are clamped so that none lies right of or
 * below the corner position. Ties go to the smallest shift from the corner, so the corner wins
 * whenever it covers nothing.
 */
#include "core/error/message_geometry.h"

#include <algorithm>
#include <limits>

namespace {
constexpr qreal edge = 16;
constexpr qreal wideThreshold = 392;
constexpr qreal wideWidth = 360;

qreal coveredArea(const QRectF &card, const QList<QRectF> &actions) {
    qreal area = 0;
    for (const QRectF &action : actions) {
        const QRectF both = card.intersected(action);
        area += both.width() * both.height();
    }
    return area;
}

void addWithin(QList<qreal> &values, qreal value, qreal low, qreal high) {
    value = std::clamp(value, low, std::max(low, high));
    if (!values.contains(value))
        values.append(value);
}
} // namespace

MessageSpot messageSpot(QSizeF window, qreal cardHeight, const QList<QRectF> &actions) {
    MessageSpot corner;
    // At exactly 392 the narrow rule gives 392 - 32 = 360, the fixed width, so the card does not
    // jump at the threshold. Below 32 the width stops at 0.
    corner.width = window.width() > wideThreshold ? wideWidth : std::max<qreal>(0, window.width() - 2 * edge);
    corner.x = window.width() - edge - corner.width;
    corner.y = window.height() - edge - cardHeight;

    QList<QRectF> inSight;
    for (const QRectF &action : actions) {
        if (action.isValid() && action.intersects(QRectF(QPointF(0, 0), window)))
            inSight.append(action);
    }
    // The places beside each action: left of it, right of it, above it, below it, each 16 apart;
    // the corner's own coordinates, and the window's left edge.
    QList<qreal> xs{corner.x};
    QList<qreal> ys{corner.y};
    const qreal lowestX = std::min(edge, corner.x);
    // In a low window corner.y can fall under 16, and the minimum keeps the range valid: height
    // 100 with a card of 90 gives corner.y = -6, which is then the only y allowed.
    const qreal lowestY = std::min(edge, corner.y);
    for (const QRectF &action : std::as_const(inSight)) {
        addWithin(xs, action.left() - edge - corner.width, lowestX, corner.x);
        addWithin(xs, action.right() + edge, lowestX, corner.x);
        addWithin(ys, action.top() - edge - cardHeight, lowestY, corner.y);
        addWithin(ys, action.bottom() + edge, lowestY, corner.y);
    }
    addWithin(xs, edge, lowestX, corner.x);

    // The nearest to the corner that covers no action; failing that, the one that covers least.
    MessageSpot best = corner;
    qreal bestArea = std::numeric_limits<qreal>::max();
    qreal bestDistance = std::numeric_limits<qreal>::max();
    for (const qreal y : std::as_const(ys)) {
        for (const qreal x : std::as_const(xs)) {
            const qreal area = coveredArea(QRectF(x, y, corner.width, cardHeight), inSight);
            // Neither difference can be negative, as no candidate exceeds the corner, so no
            // absolute values are needed.
            const qreal distance = (corner.x - x) + (corner.y - y);
            // At equal area and distance the lower card wins: a shift of 50 to the left beats one
            // of 50 upwards.
            const bool better = area < bestArea || (area == bestArea && distance < bestDistance) ||
                                (area == bestArea && distance == bestDistance && y > best.y);
            if (better) {
                best = MessageSpot{x, y, corner.width};
                bestArea = area;
                bestDistance = distance;
            }
        }
    }
    return best;
}
