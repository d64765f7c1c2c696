#pragma once

#include "core/platform/clipboard.h"

#include <QStringList>

// Keeps every text put on the clipboard, in order.
struct RecordingClipboard : Clipboard {
    QStringList *texts;
    explicit RecordingClipboard(QStringList *t) : texts(t) {}
    void setText(const QString &text) override { texts->append(text); }
};
