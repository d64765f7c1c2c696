/*
 * Builds the text and the red snack bar for an action whose outcome is unknown. Callers compose
 * the text with outcomeUnknownText, and the show functions all pass through
 * outcomeUnknownMessageShow to MessageCenter::showSnackBarFirst.
 */
#include "core/error/outcome_unknown_message.h"

#include "core/error/error_info.h"
#include "core/error/message_center.h"
#include "core/network/request_outcome.h"

namespace {

// A backend's message is a sentence or two; anything longer is a dump (a stack trace).
constexpr qsizetype outcomeUnknownMessageMaxBackendText = 200;

} // namespace

QString readableBackendWords(const std::exception_ptr &error) {
    QString own = backendMessage(error).simplified();
    // Measured after simplified() has collapsed line breaks and repeated spaces. A text of 201
    // characters keeps its first 199, and the ellipsis brings it to exactly 200.
    if (own.size() > outcomeUnknownMessageMaxBackendText)
        own = own.left(outcomeUnknownMessageMaxBackendText - 1) + QChar(0x2026);
    return own;
}

QString outcomeUnknownText(const QString &prefix, const QString &hint, const std::exception_ptr &error) {
    QString text = prefix + hint;
    const QString own = readableBackendWords(error);
    if (!own.isEmpty())
        text += QStringLiteral("\nMeldung des Servers: ") + own;
    return text;
}

void showOutcomeUnknown(MessageCenter &messages, const QString &text) {
    showOutcomeUnknown(messages, text, SnackBarAction{QStringLiteral("OK"), {}});
}

namespace {

void outcomeUnknownMessageShow(MessageCenter &messages, const QString &text, SnackBarAction action,
                               const QString &topic) {
    SnackBar snackBar;
    snackBar.text = text;
    snackBar.backgroundColor = ErrorColors::red;
    // Having an action is what keeps the message open: snackBarEntry then sets no duration.
    snackBar.action = std::move(action);
    snackBar.icon = QStringLiteral("warning_amber");
    snackBar.topic = topic;
    messages.showSnackBarFirst(snackBar);
}

} // namespace

void showOutcomeUnknown(MessageCenter &messages, const QString &text, SnackBarAction action) {
    // Without a topic the message replaces no earlier one, and withdraw() cannot remove it.
    outcomeUnknownMessageShow(messages, text, std::move(action), {});
}

// The topic lets a newer message about the same matter replace this one, and lets withdraw() take
// it away.
void showOutcomeUnknownAbout(MessageCenter &messages, const QString &topic, const QString &text) {
    outcomeUnknownMessageShow(messages, text, SnackBarAction{QStringLiteral("OK"), {}}, topic);
}
