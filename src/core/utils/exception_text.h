#pragma once

#include <QString>
#include <exception>

// The human-readable text of any caught exception (for console lines and fallbacks).
QString exceptionText(const std::exception_ptr &error);
QString exceptionText(const std::exception &error);
