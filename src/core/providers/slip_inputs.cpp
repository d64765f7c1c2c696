#include "core/providers/slip_inputs.h"

#include "core/utils/exception_text.h"

namespace SlipInputs {

QCoro::Task<CatalogueDataProvider::Value> catalogueOrNone(CatalogueDataProvider &catalogue, FailureNote onFailure) {
    try {
        co_return co_await catalogue.read();
    } catch (...) {
        if (onFailure)
            onFailure(exceptionText(std::current_exception()));
        co_return CatalogueDataProvider::Value();
    }
}

QCoro::Task<QString> staffNameOr(CurrentStaffProvider &staff, QString fallback, FailureNote onFailure) {
    try {
        const CurrentStaff member = co_await staff.read();
        if (member)
            co_return member->fullName();
    } catch (...) {
        if (onFailure)
            onFailure(exceptionText(std::current_exception()));
    }
    co_return fallback;
}

} // namespace SlipInputs
