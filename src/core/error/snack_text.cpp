/*
 * Both functions put text, colour and duration into a SnackBar with neither action nor topic. They
 * differ only in the route: one passes it to the message centre's showSnackBar, the other to
 * showAppToastFromSnackBar.
 */
#include "core/error/snack_text.h"

#include "core/error/message_center.h"

void showSnackBarText(MessageCenter &messages, const QString &text, std::optional<QColor> color,
                      std::chrono::milliseconds duration) {
    SnackBar snackBar;
    snackBar.text = text;
    snackBar.backgroundColor = color;
    snackBar.duration = duration;
    messages.showSnackBar(snackBar);
}

void showAppToastText(MessageCenter &messages, const QString &text, std::optional<QColor> color,
                      std::chrono::milliseconds duration) {
    SnackBar snackBar;
    snackBar.text = text;
    snackBar.backgroundColor = color;
    snackBar.duration = duration;
    showAppToastFromSnackBar(messages, snackBar);
}
