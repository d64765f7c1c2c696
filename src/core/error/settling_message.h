#pragma once

#include <QColor>
#include <QString>

class MessageCenter;

// A message about one request whose outcome is being settled, shown at once and kept until
// "OK": first that its outcome is unknown, later what the re-read found. Messages of one
// `topic` (the request's wait) take each other's place, so the outcome found never leaves the
// older "unknown" behind it.
void showSettlingMessage(MessageCenter &messages, const QString &topic, const QString &text, const QColor &colour,
                         const QString &icon, const QString &title = QString());
