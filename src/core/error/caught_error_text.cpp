#include "core/error/caught_error_text.h"

#include "core/network/app_error.h"
#include "core/network/request_failure.h"
#include "core/utils/exception_text.h"

QString caughtErrorText(const std::exception_ptr &error) {
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const RequestFailure &failure) {
        return failure.message();
    } catch (const SocketFailure &failure) {
        return failure.message();
    } catch (const TimeoutError &timeout) {
        return timeout.message();
    } catch (const AppError &own) {
        return QStringLiteral("Exception: ") + own.message();
    } catch (...) {
        return exceptionText(std::current_exception());
    }
}
