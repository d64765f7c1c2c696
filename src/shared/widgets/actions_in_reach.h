#pragma once

#include <QList>
#include <QRectF>

class QQuickItem;
class QQuickWindow;

// The actions a card lying in a popup of the window's overlay (the message card) would cover,
// in window coordinates, each as far as it can be seen: those of whatever lies under the card
// and staff can still reach. That is every open popup under the card (dialogs, drawers, sheets)
// from the top down to the first modal one, with each one's buttons, choices and marked items
// (`PageActions`: a row that takes taps through a MouseArea); and, while no modal popup shuts it
// off, the page's marked actions. A popup above the card, the card's own and one under a modal
// popup count for nothing, and so does the page under a modal popup: staff cannot reach them. A
// card that lies in no overlay has the page's marked actions.
QList<QRectF> actionsInReachUnder(const QQuickWindow *window, const QQuickItem *card);
