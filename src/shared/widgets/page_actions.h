#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

class QQuickItem;
class QQuickWindow;

// Marks an item that holds actions of its page (a button, a row of buttons, payment tiles):
// no message lies over it while it is in sight (`MessagePlacement`). In QML:
// `PageActions.marked: true` on the item.
class PageActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("PageActions is an attached property")
    QML_ATTACHED(PageActions)
    Q_PROPERTY(bool marked READ marked WRITE setMarked NOTIFY markedChanged)
public:
    explicit PageActions(QObject *parent = nullptr);
    ~PageActions() override;

    static PageActions *qmlAttachedProperties(QObject *object);

    bool marked() const { return _marked; }
    void setMarked(bool marked);

    // The marked items of `window`, seen or not (which of them a message avoids:
    // `actionsInReachUnder`).
    static QList<QQuickItem *> markedItems(const QQuickWindow *window);
    // The part of `item` that can be seen, as far as its clipping ancestors show it, in window
    // coordinates; empty when it is hidden, transparent or clipped away.
    static QRectF shownPart(const QQuickItem *item);

signals:
    void markedChanged();

private:
    QPointer<QQuickItem> _item;
    bool _marked = false;
};
