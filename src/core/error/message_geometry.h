#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Where the one message area sits in a window of a given width: 16 from the right; on screens
// wider than 392 it is 360 wide in the lower right corner, on narrower ones it spans the width
// less 16 on each side. Every message, a notice that stays until used included, floats over the
// page and takes no room from it, so nothing on the page moves when a message comes or goes. It
// lies 16 above the band along the page's lower edge that holds the page's own buttons
// ("Absenden", "Bezahlen", "Bon drucken"), which the page names as its `messageClearance`
// (`pageClearance` here; 0 where the lower right corner holds none).
struct MessageMargins {
    Q_GADGET
    QML_VALUE_TYPE(messageMargins)
    Q_PROPERTY(qreal left MEMBER left)
    Q_PROPERTY(qreal right MEMBER right)
    Q_PROPERTY(qreal bottom MEMBER bottom)
public:
    qreal left = 16;
    qreal right = 16;
    qreal bottom = 16; // from the window's lower edge to the card's

    bool operator==(const MessageMargins &) const = default;
};

MessageMargins messageMargins(qreal screenWidth, qreal pageClearance = 0);
