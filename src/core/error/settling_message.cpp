/*
 * Wraps one message in a snack bar with an "OK" action and a topic and passes it to
 * showSnackBarFirst.
 */
#include "core/error/settling_message.h"

#include "core/error/message_center.h"

void showSettlingMessage(MessageCenter &messages, const QString &topic, const QString &text, const QColor &colour,
                         const QString &icon, const QString &title) {
    SnackBar snackBar;
    snackBar.text = text;
    snackBar.title = title;
    snackBar.backgroundColor = colour;
    snackBar.icon = icon;
    // The empty callback means pressing only closes the bar; having an action at all keeps it up
    // beyond its duration.
    snackBar.action = SnackBarAction{QStringLiteral("OK"), {}};
    snackBar.topic = topic;
    messages.showSnackBarFirst(snackBar);
}
