#include "shared/widgets/actions_in_reach.h"

#include "shared/widgets/page_actions.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <algorithm>

namespace {
// Qt Quick Controls have no public C++ headers, and private ones are not used here: their items are
// told apart by the names of the classes behind the QML types Overlay, Popup, AbstractButton and
// ComboBox, which `inherits` also finds in their subclasses (Dialog, Drawer, Menu; ToolButton,
// ItemDelegate, TabButton, Switch, CheckBox). These four names are the only ones used.

// The item of the window's overlay that holds `item`: a popup's own item (or a popup's veil); none
// for an item of the page.
const QQuickItem *overlayLayerHolding(const QQuickItem *item) {
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        const QQuickItem *above = at->parentItem();
        if (above && above->inherits("QQuickOverlay"))
            return at;
    }
    return nullptr;
}

// The popup whose own item the overlay's `layer` is (that item belongs to the popup that made
// it); none for a popup's veil, which belongs to no popup.
const QObject *popupOfLayer(const QQuickItem *layer) {
    const QObject *owner = layer->parent();
    return owner && owner->inherits("QQuickPopup") ? owner : nullptr;
}

bool isOpenPopupLayer(const QQuickItem *layer) {
    return popupOfLayer(layer) && layer->isVisible() && layer->opacity() > 0;
}

// A modal popup takes every tap outside it: what lies under it is out of reach.
bool isModalPopupLayer(const QQuickItem *layer) {
    const QObject *popup = popupOfLayer(layer);
    return popup && popup->property("modal").toBool();
}

// What staff tap in a popup that needs no mark: a button of any kind (tool buttons, delegates,
// tabs, switches, check boxes) and a choice.
bool isTappedControl(const QQuickItem *item) {
    return item->inherits("QQuickAbstractButton") || item->inherits("QQuickComboBox");
}

void collectTappedControls(const QQuickItem *item, QList<const QQuickItem *> &found) {
    for (const QQuickItem *child : item->childItems()) {
        if (!child->isVisible() || child->opacity() <= 0)
            continue;
        if (isTappedControl(child))
            found.append(child); // what lies inside a button is the button's
        else
            collectTappedControls(child, found);
    }
}
} // namespace

QList<QRectF> actionsInReachUnder(const QQuickWindow *window, const QQuickItem *card) {
    // The popups under the card that staff can reach, and whether the page is one of them: a card
    // in no overlay lies over the page alone.
    QList<const QQuickItem *> reachable;
    bool pageInReach = true;
    if (const QQuickItem *cardLayer = card ? overlayLayerHolding(card) : nullptr) {
        // The overlay's layers bottom to top, as they are drawn: by z, and in their order where
        // their z is the same.
        QList<QQuickItem *> layers = cardLayer->parentItem()->childItems();
        std::stable_sort(layers.begin(), layers.end(),
                         [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
        for (qsizetype below = layers.indexOf(const_cast<QQuickItem *>(cardLayer)) - 1; below >= 0; --below) {
            const QQuickItem *layer = layers.at(below);
            if (!isOpenPopupLayer(layer))
                continue;
            reachable.append(layer);
            if (isModalPopupLayer(layer)) {
                pageInReach = false;
                break;
            }
        }
    }

    QList<const QQuickItem *> actions;
    for (const QQuickItem *item : PageActions::markedItems(window)) {
        const QQuickItem *layer = overlayLayerHolding(item);
        if (layer ? reachable.contains(layer) : pageInReach)
            actions.append(item);
    }
    for (const QQuickItem *layer : std::as_const(reachable))
        collectTappedControls(layer, actions);

    QList<QRectF> rects;
    QSet<const QQuickItem *> counted; // a marked button is counted once
    for (const QQuickItem *item : std::as_const(actions)) {
        if (counted.contains(item))
            continue;
        counted.insert(item);
        const QRectF shown = PageActions::shownPart(item);
        if (!shown.isEmpty())
            rects.append(shown);
    }
    return rects;
}
