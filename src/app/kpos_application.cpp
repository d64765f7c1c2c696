/*
 * Catches whatever an event handler throws during delivery and answers false, as for an event
 * nobody handled.
 */
#include "app/kpos_application.h"

#include "core/utils/exception_text.h"
#include "core/utils/log.h"

bool KposApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Log::line(QStringLiteral("Main"), QStringLiteral("Platform Error: ") + exceptionText(std::current_exception()));
        return false;
    }
}
