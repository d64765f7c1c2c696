#pragma once

#include <QByteArray>
#include <QString>

// Text that a system tool wrote to a pipe. UTF-8 when it is valid UTF-8, otherwise the
// system's 8-bit code page (older Windows tools write their output that way).
QString decodeConsoleText(const QByteArray &bytes);
