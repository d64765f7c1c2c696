#pragma once

#include "core/error/message_geometry.h"

#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Where the message card lies over the window it fills (`messageSpot`), beside the actions it
// would cover: those the page marks (`PageActions`) and, over an open dialog or drawer, that
// popup's (`actionsInReachUnder`). While `active` it is worked out again before every frame, so an
// action that moves, scrolls into sight, comes with a part of the page made later or with a
// dialog that opens has the card moved beside it in the same frame.
class MessagePlacement : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    // The card itself, in the popup it lies in: its height is the room it needs, and the popups
    // under it are the ones it avoids.
    Q_PROPERTY(QQuickItem *card READ card WRITE setCard NOTIFY cardChanged)
    Q_PROPERTY(MessageSpot spot READ spot NOTIFY spotChanged)
public:
    explicit MessagePlacement(QQuickItem *parent = nullptr);

    bool active() const { return _active; }
    void setActive(bool active);
    QQuickItem *card() const { return _card; }
    void setCard(QQuickItem *card);
    MessageSpot spot() const { return _spot; }

signals:
    void activeChanged();
    void cardChanged();
    void spotChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void follow();
    void place();

    bool _active = false;
    QPointer<QQuickItem> _card;
    QMetaObject::Connection _cardResized;
    MessageSpot _spot;
    QMetaObject::Connection _frames;
};
