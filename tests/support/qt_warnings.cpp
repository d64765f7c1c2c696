/*
 * Puts a handler in front of the current message handler that copies warnings and worse into one
 * list, then passes every message on.
 */
#include "qt_warnings.h"

namespace {
QtMessageHandler previousHandler = nullptr;
bool installed = false;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type != QtDebugMsg && type != QtInfoMsg)
        collectedQtWarnings().append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}
} // namespace

QStringList &collectedQtWarnings() {
    static QStringList warnings;
    return warnings;
}

void installQtWarningCollector() {
    // A second install would make collect its own previous handler, and it would call itself
    // without end.
    if (installed)
        return;
    previousHandler = qInstallMessageHandler(collect);
    installed = true;
}

void removeQtWarningCollector() {
    if (!installed)
        return;
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    installed = false;
}
