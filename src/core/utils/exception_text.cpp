/*
 * Reads an exception's what() as UTF-8, rethrowing a stored one to reach it.
 */
#include "core/utils/exception_text.h"

QString exceptionText(const std::exception &error) { return QString::fromUtf8(error.what()); }

QString exceptionText(const std::exception_ptr &error) {
    // Rethrowing a null pointer is undefined, so it gives an empty text.
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return exceptionText(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
