#pragma once

#include <QString>
#include <exception>

// The text a screen shows for a caught error: the German reason of a failure whose own text is
// technical (failure_reason.h), else the client's own text for a failed request or a broken
// connection, "Exception: <message>" for a service's or the screen's own error, the plain text of
// anything else. `notDone` as for failureReason.
QString caughtErrorText(const std::exception_ptr &error, const QString &notDone = {});
