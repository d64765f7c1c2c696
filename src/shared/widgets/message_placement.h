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
    Q_PROPERTY(qreal cardHeight READ cardHeight WRITE setCardHeight NOTIFY cardHeightChanged)
    // The card itself, in the popup it lies in: the popups under it are the ones it avoids.
    Q_PROPERTY(QQuickItem *card READ card WRITE setCard NOTIFY cardChanged)
    Q_PROPERTY(MessageSpot spot READ spot NOTIFY spotChanged)
public:
    explicit MessagePlacement(QQuickItem *parent = nullptr);

    bool active() const { return _active; }
    void setActive(bool active);
    qreal cardHeight() const { return _cardHeight; }
    void setCardHeight(qreal height);
    QQuickItem *card() const { return _card; }
    void setCard(QQuickItem *card);
    MessageSpot spot() const { return _spot; }

signals:
    void activeChanged();
    void cardHeightChanged();
    void cardChanged();
    void spotChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void follow();
    void place();

    bool _active = false;
    qreal _cardHeight = 0;
    QPointer<QQuickItem> _card;
    MessageSpot _spot;
    QMetaObject::Connection _frames;
};
