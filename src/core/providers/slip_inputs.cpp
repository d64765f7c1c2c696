/*
 * Gathers what a slip needs and turns a failed staff or catalogue read into a fallback value plus
 * an optional note. The shorter overloads forward to the longer ones with an empty note. A
 * settings load that throws is not caught here.
 */
#include "core/providers/slip_inputs.h"

#include "core/services/pos_settings_service.h"
#include "core/utils/exception_text.h"

namespace SlipInputs {

QCoro::Task<Values> read(POSSettingsService &settings, CurrentStaffProvider &staff, QString branchId,
                         QString staffFallback, FailureNote onStaffFailure) {
    // Both at the same time.
    QCoro::Task<POSSettings> settingsLoad = settings.loadSettings(branchId);
    // QCoro tasks start when called, so this read is already under way while the settings are
    // awaited below.
    QCoro::Task<CurrentStaff> staffLoad = staff.read();
    Values values;
    values.settings = co_await std::move(settingsLoad);
    // Set before the try, so the fallback stays both when the read throws and when it gives no
    // member.
    values.staffName = staffFallback;
    try {
        const CurrentStaff member = co_await std::move(staffLoad);
        if (member)
            values.staffName = member->fullName();
    } catch (...) {
        // Calling an empty std::function throws, hence the test.
        if (onStaffFailure)
            onStaffFailure(exceptionText(std::current_exception()));
    }
    co_return values;
}

QCoro::Task<CatalogueDataProvider::Value> catalogueOrNone(CatalogueDataProvider &catalogue, FailureNote onFailure) {
    try {
        co_return co_await catalogue.read();
    } catch (...) {
        if (onFailure)
            onFailure(exceptionText(std::current_exception()));
        co_return CatalogueDataProvider::Value();
    }
}

QCoro::Task<Values> read(POSSettingsService &settings, CurrentStaffProvider &staff, QString branchId,
                         QString staffFallback) {
    // Not a coroutine itself: the arguments move into the inner coroutine's own parameters, which
    // outlive this call.
    return read(settings, staff, std::move(branchId), std::move(staffFallback), FailureNote());
}

QCoro::Task<CatalogueDataProvider::Value> catalogueOrNone(CatalogueDataProvider &catalogue) {
    return catalogueOrNone(catalogue, FailureNote());
}

} // namespace SlipInputs
