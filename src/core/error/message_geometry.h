#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Where the one message area sits in a window of a given width: 16 from the bottom and the right;
// on screens wider than 392 it is 360 wide in the lower right corner, on narrower ones it spans
// the width less 16 on each side.
struct MessageMargins {
    Q_GADGET
    QML_VALUE_TYPE(messageMargins)
    Q_PROPERTY(qreal left MEMBER left)
    Q_PROPERTY(qreal right MEMBER right)
    Q_PROPERTY(qreal bottom MEMBER bottom)
public:
    qreal left = 16;
    qreal right = 16;
    qreal bottom = 16;

    bool operator==(const MessageMargins &) const = default;
};

MessageMargins messageMargins(qreal screenWidth);
