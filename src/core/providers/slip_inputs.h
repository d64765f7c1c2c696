#pragma once

#include "core/providers/catalogue_data_provider.h"
#include "core/providers/current_staff_provider.h"

#include <QCoroTask>
#include <QString>
#include <functional>

// What the slip paths read besides the POS settings, each with the fallback that lets the slips
// print anyway. `onFailure`, when given, hears why a read failed.
namespace SlipInputs {

using FailureNote = std::function<void(const QString &reason)>;

// The catalogue the lines are sorted by; none when it cannot be read, and the lines then go by
// their own rates.
QCoro::Task<CatalogueDataProvider::Value> catalogueOrNone(CatalogueDataProvider &catalogue, FailureNote onFailure = {});
// The current staff member's full name, else `fallback` (also when the staff cannot be read).
QCoro::Task<QString> staffNameOr(CurrentStaffProvider &staff, QString fallback, FailureNote onFailure = {});

} // namespace SlipInputs
