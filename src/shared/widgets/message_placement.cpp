/*
 * Recomputes the card's spot whenever something it depends on changes: activation, the card or its
 * height, this item's size, and each frame while active. All of these end in `place`, which
 * announces only a different spot.
 */
#include "shared/widgets/message_placement.h"

#include "shared/widgets/actions_in_reach.h"

#include <QQuickWindow>

MessagePlacement::MessagePlacement(QQuickItem *parent) : QQuickItem(parent) {}

void MessagePlacement::setActive(bool active) {
    if (_active == active)
        return;
    _active = active;
    emit activeChanged();
    follow();
    place();
}

void MessagePlacement::setCard(QQuickItem *card) {
    if (_card == card)
        return;
    // Without this the previous card's height changes would go on calling `place`.
    disconnect(_cardResized);
    _card = card;
    if (card)
        _cardResized = connect(card, &QQuickItem::heightChanged, this, &MessagePlacement::place);
    emit cardChanged();
    place();
}

void MessagePlacement::itemChange(ItemChange change, const ItemChangeData &value) {
    QQuickItem::itemChange(change, value);
    // The frame signal belongs to one window, so it is connected anew when the item enters another
    // and dropped when it leaves.
    if (change == ItemSceneChange)
        follow();
}

void MessagePlacement::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    place();
}

void MessagePlacement::follow() {
    disconnect(_frames);
    // Only while a message shows: the pages' frames cost nothing otherwise.
    if (_active && window())
        _frames = connect(window(), &QQuickWindow::afterAnimating, this, &MessagePlacement::place);
}

void MessagePlacement::place() {
    const QList<QRectF> actions = _active ? actionsInReachUnder(window(), _card) : QList<QRectF>();
    const MessageSpot spot = messageSpot(size(), _card ? _card->height() : 0, actions);
    // This can run on every frame; stopping here spares the bindings a signal per frame.
    if (spot == _spot)
        return;
    _spot = spot;
    emit spotChanged();
}
