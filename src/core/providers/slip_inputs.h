#pragma once

#include "core/models/pos_settings.h"
#include "core/providers/catalogue_data_provider.h"
#include "core/providers/current_staff_provider.h"

#include <QCoroTask>
#include <QString>
#include <functional>

class POSSettingsService;

// What the slip roads read besides their lines, each with the fallback that lets the slips print
// anyway. `onFailure`, when given, hears why a read failed.
namespace SlipInputs {

using FailureNote = std::function<void(const QString &reason)>;

struct Values {
    POSSettings settings; // afresh from the backend; its fallback settings when unreadable
    QString staffName;
};

// The branch's POS settings afresh and the current staff member's full name, read at the same
// time. Each road names its own `staffFallback` for when no staff member is selected or the staff
// cannot be read (the send: the signed-in user; the other roads: `unknownStaffName`).
QCoro::Task<Values> read(POSSettingsService &settings, CurrentStaffProvider &staff, QString branchId,
                         QString staffFallback, FailureNote onStaffFailure);
// The same without a note of a staff failure (made here, not inside the caller's await).
QCoro::Task<Values> read(POSSettingsService &settings, CurrentStaffProvider &staff, QString branchId,
                         QString staffFallback);

// The catalogue the lines are sorted by; none when it cannot be read, and the lines then go by
// their own rates.
QCoro::Task<CatalogueDataProvider::Value> catalogueOrNone(CatalogueDataProvider &catalogue, FailureNote onFailure);
QCoro::Task<CatalogueDataProvider::Value> catalogueOrNone(CatalogueDataProvider &catalogue);

} // namespace SlipInputs
