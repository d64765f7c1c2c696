#pragma once

#include <QList>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>

class QImage;
class QQuickItem;
class QQuickWindow;

// Finders over the visible item tree, as a user sees the screen. They walk child items rather
// than QObject children, because view delegates are items only; an item counts when it and all
// its parents are visible.
QQuickItem *visibleItem(QQuickItem *root, const QString &objectName);
// Every visible item the test wants, in item order.
QList<QQuickItem *> visibleItemsWhere(QQuickItem *root, const std::function<bool(QQuickItem *)> &wanted);
QList<QQuickItem *> visibleItems(QQuickItem *root, const QString &objectName);
// The "text" of every visible item of that name, in item order.
QStringList visibleTexts(QQuickItem *root, const QString &objectName);
// One property of the first visible item of that name; "<hidden>" when none is shown, so a
// comparison failure says why.
QString visibleValue(QQuickItem *root, const QString &objectName, const char *property = "text");
QQuickItem *visibleOfClass(QQuickItem *root, const char *className);
QQuickItem *visibleButton(QQuickItem *root, const QString &text);
// Whether some visible text item shows exactly this text.
bool showsText(QQuickItem *root, const QString &text);

// Emits the visible item's clicked() signal (fails the test when it is not shown).
void clickVisible(QQuickItem *root, const QString &objectName);
// The item's centre in the window once it has held still (a page's or popup's entrance moves it)
// and the page stack it lies in has stopped moving between pages.
QPoint stillCentre(QQuickItem *item);
// Whether a page stack under `root` is moving between pages (a page's entrance or exit).
bool pageTransitionRunning(QQuickItem *root);
// What `read` gives (places on the screen, read every 50 ms) once it has given the same for
// `holdMs`: a page that makes its parts over several frames, more slowly on a loaded machine, has
// come to rest. Empty when it never does within 15 s.
QList<QRectF> atRest(const std::function<QList<QRectF>()> &read, int holdMs = 50);
// Waits until the window has drawn a frame after now, so layouts have placed their items (after a
// resize, say); false when none came within `timeoutMs`.
bool waitForFrame(QQuickWindow &window, int timeoutMs = 10000);
// The window's picture once it holds still: two grabs a moment apart are the same (entrances,
// fades and the icon font have settled). After `timeoutMs` the last grab, for a picture that never
// stands still (a running busy indicator).
QImage stillFrame(QQuickWindow &window, int timeoutMs = 5000);
// A mouse click in the middle of the visible item, as a finger would tap.
void tapVisible(QQuickItem *root, const QString &objectName); // once it holds still
