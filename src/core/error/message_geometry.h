#pragma once

#include <QList>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// Where the one message card lies in the window. It is 360 wide on screens wider than 392 and
// spans the width less 16 on each side on narrower ones. Every message, a notice that stays until
// used included, floats over the page and takes no room from it, so nothing on the page moves
// when a message comes or goes; and it lies beside the page's actions, over none of them. Its
// place is the lower right corner, 16 from the edges, unless that covers an action (the items
// a page marks with `PageActions`: "Absenden", "Bon drucken", an invoice's buttons, payment
// tiles, "Speichern"; over an open dialog or drawer, that popup's buttons); then the nearest
// place beside them, 16 apart, that covers none: above them, or to their left. Where every place
// covers one, the card covers as little as it can.
struct MessageSpot {
    Q_GADGET
    QML_VALUE_TYPE(messageSpot)
    Q_PROPERTY(qreal x MEMBER x)
    Q_PROPERTY(qreal y MEMBER y)
    Q_PROPERTY(qreal width MEMBER width)
public:
    qreal x = 0;
    qreal y = 0;
    qreal width = 0;

    bool operator==(const MessageSpot &) const = default;
};

// The card `cardHeight` high in a window of `window` size, clear of the `actions` (window
// coordinates).
MessageSpot messageSpot(QSizeF window, qreal cardHeight, const QList<QRectF> &actions = {});
