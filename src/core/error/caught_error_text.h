#pragma once

#include <QString>
#include <exception>

// The text a screen shows for a caught error: the client's own text for a failed request or a
// broken connection, "Exception: <message>" for a service's or the screen's own error, the plain
// text of anything else.
QString caughtErrorText(const std::exception_ptr &error);
