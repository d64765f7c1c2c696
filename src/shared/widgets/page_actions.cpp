/*
 * Keeps a list of all living PageActions objects, so that C++ code can ask for a window's marked
 * items and for the part of an item that is in sight. Constructor and destructor enter and remove
 * each object, so the list never holds a dangling pointer.
 */
#include "shared/widgets/page_actions.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace {
// Every marker of the run, marked or not (all on the UI thread).
QList<PageActions *> &pageActionsMarkers() {
    static QList<PageActions *> markers;
    return markers;
}

QRectF pageActionsSceneRect(const QQuickItem *item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}
} // namespace

PageActions::PageActions(QObject *parent) : QObject(parent), _item(qobject_cast<QQuickItem *>(parent)) {
    pageActionsMarkers().append(this);
}

PageActions::~PageActions() { pageActionsMarkers().removeOne(this); }

PageActions *PageActions::qmlAttachedProperties(QObject *object) { return new PageActions(object); }

void PageActions::setMarked(bool marked) {
    if (_marked == marked)
        return;
    _marked = marked;
    emit markedChanged();
}

QList<QQuickItem *> PageActions::markedItems(const QQuickWindow *window) {
    QList<QQuickItem *> items;
    for (const PageActions *marker : std::as_const(pageActionsMarkers())) {
        // _item is null when the marker hangs on something other than a QQuickItem, or when the
        // item is already destroyed.
        if (marker->_marked && marker->_item && marker->_item->window() == window)
            items.append(marker->_item);
    }
    return items;
}

QRectF PageActions::shownPart(const QQuickItem *item) {
    if (!item->isVisible() || item->width() <= 0 || item->height() <= 0)
        return {};
    QRectF shown = pageActionsSceneRect(item);
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (at->opacity() <= 0)
            return {};
        // The item's own clip cuts only its children, so it is left out. An item spanning x 50 to
        // 150 in a clipping parent spanning 0 to 120 keeps 50 to 120.
        if (at != item && at->clip())
            shown = shown.intersected(pageActionsSceneRect(at));
    }
    return shown;
}
