/*
 * Picks a user text by rethrowing the stored exception and testing its type, from the most
 * specific answer to the most general.
 */
#include "core/error/caught_error_text.h"

#include "core/error/failure_reason.h"
#include "core/network/app_error.h"
#include "core/network/request_failure.h"
#include "core/utils/exception_text.h"

QString caughtErrorText(const std::exception_ptr &error, const QString &notDone) {
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        // An empty reason means none was found, and the type decides.
        if (QString reason = failureReason(failure, notDone); !reason.isEmpty())
            return reason;
        const auto *own = dynamic_cast<const AppError *>(&failure);
        if (!own)
            return exceptionText(failure);
        // These carry their message bare; other app errors get the "Exception: " prefix.
        if (dynamic_cast<const RequestFailure *>(own) || dynamic_cast<const SocketFailure *>(own) ||
            dynamic_cast<const TimeoutError *>(own))
            return own->message();
        return QStringLiteral("Exception: ") + own->message();
    } catch (...) {
        // Reached by thrown values not derived from std::exception.
        return exceptionText(std::current_exception());
    }
}
