/*
 * Searches the visible item tree, acts on what it finds and waits for the picture to settle. The
 * finders share one depth-first walk and differ in their test and in whether they stop at the
 * first match. Clicks and taps look their item up by object name and fail the test when it is not
 * shown. The waiting functions poll while the event loop runs, and each gives up after a bounded
 * time.
 */
#include "visible_items.h"

#include <QElapsedTimer>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace {
void collect(QQuickItem *item, const std::function<bool(QQuickItem *)> &wanted, QList<QQuickItem *> &found,
             bool firstOnly) {
    // A hidden item ends the walk for its whole subtree. With `firstOnly`, the check on `found`
    // also stops the siblings still to come in the loops further up.
    if (!item || !item->isVisible() || (firstOnly && !found.isEmpty()))
        return;
    if (wanted(item)) {
        // A parent is listed before its children, and in a full search the walk goes on below a
        // match, so nested matches are found too.
        found.append(item);
        if (firstOnly)
            return;
    }
    for (QQuickItem *child : item->childItems())
        collect(child, wanted, found, firstOnly);
}

QQuickItem *first(QQuickItem *root, const std::function<bool(QQuickItem *)> &wanted) {
    QList<QQuickItem *> found;
    collect(root, wanted, found, true);
    return found.isEmpty() ? nullptr : found.first();
}
} // namespace

QQuickItem *visibleItem(QQuickItem *root, const QString &objectName) {
    return first(root, [&](QQuickItem *item) { return item->objectName() == objectName; });
}

QList<QQuickItem *> visibleItemsWhere(QQuickItem *root, const std::function<bool(QQuickItem *)> &wanted) {
    QList<QQuickItem *> found;
    collect(root, wanted, found, false);
    return found;
}

QList<QQuickItem *> visibleItems(QQuickItem *root, const QString &objectName) {
    QList<QQuickItem *> found;
    collect(root, [&](QQuickItem *item) { return item->objectName() == objectName; }, found, false);
    return found;
}

QStringList visibleTexts(QQuickItem *root, const QString &objectName) {
    QStringList texts;
    for (QQuickItem *item : visibleItems(root, objectName))
        texts.append(item->property("text").toString());
    return texts;
}

// A property the item does not have gives an empty string, which stays distinct from "<hidden>".
QString visibleValue(QQuickItem *root, const QString &objectName, const char *property) {
    QQuickItem *item = visibleItem(root, objectName);
    return item ? item->property(property).toString() : QStringLiteral("<hidden>");
}

// The name is that of the C++ class, such as "QQuickText"; types derived from it match as well.
QQuickItem *visibleOfClass(QQuickItem *root, const char *className) {
    return first(root, [&](QQuickItem *item) { return item->inherits(className); });
}

QQuickItem *visibleButton(QQuickItem *root, const QString &text) {
    return first(root, [&](QQuickItem *item) {
        return item->inherits("QQuickAbstractButton") && item->property("text").toString() == text;
    });
}

bool showsText(QQuickItem *root, const QString &text) {
    return first(root, [&](QQuickItem *item) {
               return item->inherits("QQuickText") && item->property("text").toString() == text;
           }) != nullptr;
}

void clickVisible(QQuickItem *root, const QString &objectName) {
    QQuickItem *item = visibleItem(root, objectName);
    QVERIFY2(item, qPrintable(objectName));
    // Emits the signal by name without a mouse event, so neither the item's position nor anything
    // lying over it matters; tapVisible goes through real input.
    QMetaObject::invokeMethod(item, "clicked");
}

namespace {
// A page stack between two pages takes every press for itself; its slide runs on the render
// thread, so the item does not seem to move meanwhile.
bool inMovingStack(const QQuickItem *item) {
    for (const QQuickItem *above = item->parentItem(); above; above = above->parentItem()) {
        if (above->inherits("QQuickStackView") && above->property("busy").toBool())
            return true;
    }
    return false;
}
} // namespace

// Compares the centre with the one 60 ms earlier. The start value lies outside the scene, so an
// item on screen is waited for at least once. After 80 rounds, about 4.8 s, the last centre is
// returned even if the item still moves.
QPoint stillCentre(QQuickItem *item) {
    QPointF centre(-1, -1);
    for (int i = 0; i < 80; ++i) {
        // An unscaled 100x40 item with its corner at (20, 300) in the scene gives (70, 320).
        const QPointF now = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        if (now == centre && !inMovingStack(item))
            break;
        centre = now;
        QTest::qWait(60);
    }
    return centre.toPoint();
}

void tapVisible(QQuickItem *root, const QString &objectName) {
    QQuickItem *item = visibleItem(root, objectName);
    QVERIFY2(item, qPrintable(objectName));
    // Page and popup transitions move their items: tap once the target has held still.
    QTest::mouseClick(item->window(), Qt::LeftButton, {}, stillCentre(item));
}

bool pageTransitionRunning(QQuickItem *root) {
    return !visibleItemsWhere(root, [](QQuickItem *item) {
                return item->inherits("QQuickStackView") && item->property("busy").toBool();
            }).isEmpty();
}

// `held` starts again at each change while `total` runs on. With `holdMs` 200, a change seen at
// 100 ms and none after it returns at about 300 ms.
QList<QRectF> atRest(const std::function<QList<QRectF>()> &read, int holdMs) {
    QList<QRectF> last = read();
    QElapsedTimer held;
    held.start();
    QElapsedTimer total;
    total.start();
    while (total.elapsed() < 15000) {
        QTest::qWait(50);
        const QList<QRectF> now = read();
        if (now != last) {
            last = now;
            held.restart();
        } else if (held.elapsed() >= holdMs) {
            return now;
        }
    }
    return {};
}

bool waitForFrame(QQuickWindow &window, int timeoutMs) {
    // The spy must exist before the frame is asked for, and update() is needed because a window
    // with nothing to redraw may draw no frame.
    QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
    window.update();
    return swapped.wait(timeoutMs);
}

QImage stillFrame(QQuickWindow &window, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    QImage last = window.grabWindow();
    // The time is checked between rounds only, so the last wait and grab can run past `timeoutMs`;
    // with 0 the first grab is returned.
    while (waited.elapsed() < timeoutMs) {
        QTest::qWait(100);
        QImage now = window.grabWindow();
        if (now == last)
            return now;
        last = std::move(now);
    }
    return last;
}
