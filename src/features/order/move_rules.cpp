#include "features/order/move_rules.h"

#include "core/network/request_failure.h"

namespace MoveRules {

QString staffId(const AsyncValue<AuthState> &auth) {
    if (auth.hasData() && auth.data->user)
        return auth.data->user->id;
    return QStringLiteral("/staff/unknown");
}

bool mayHaveHappened(const std::exception_ptr &error) {
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const RequestFailure &failure) {
        return !failure.statusCode().has_value();
    } catch (...) {
        return true;
    }
}

} // namespace MoveRules
