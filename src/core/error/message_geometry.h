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

// How the message shown and the page share the window's lower edge, counted up from it. A notice
// (it stays until used) gets a room below the page: the page ends above it, and keeps that room
// while other messages lie in the notice's place, so the page does not move with every short
// message. Any other message lies over the page, in the notice's room where it fits, otherwise
// above the page's own buttons along its lower edge (`pageClearance`).
struct MessagePlacement {
    Q_GADGET
    QML_VALUE_TYPE(messagePlacement)
    Q_PROPERTY(qreal room MEMBER room)
    Q_PROPERTY(qreal cardBottom MEMBER cardBottom)
public:
    qreal room = 0;       // the band below the page
    qreal cardBottom = 0; // from the window's lower edge to the card's

    bool operator==(const MessagePlacement &) const = default;
};

struct MessagePlacementInput {
    bool notice = false;     // the message shown is the notice
    bool noticeHeld = false; // a notice is shown or comes back after the message shown
    qreal noticeHeight = 0;  // the notice's card (0: not laid out yet)
    qreal cardHeight = 0;    // the message shown
    qreal pageClearance = 0;
    qreal margin = 16;
};

MessagePlacement messagePlacement(const MessagePlacementInput &input);
