/*
 * Hands text to the desktop's clipboard and does nothing when Qt has none to offer.
 */
#include "core/platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void DesktopClipboard::setText(const QString &text) {
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}
