#pragma once

#include "core/models/shift_closure_data.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class AppServices;

// A stored shift closure's receipt ("ZWISCHENABSCHLUSS", with its tips) on the first printer the
// station's printer selection offers, the branch details giving its name and backend printer.
// Both never throw: none when the receipt went out, otherwise the message to show.
namespace ShiftClosureReceiptPrinting {

// The stored shift closure (cached; a load that failed before is asked for again, so a tap after
// "Druck fehlgeschlagen" retries). Throws when it cannot be read.
QCoro::Task<ShiftClosureData> load(AppServices &app, QString shiftClosureId);
QCoro::Task<std::optional<QString>> print(AppServices &app, QString branchId, ShiftClosureData closure);
// Both in a row ("Druck fehlgeschlagen: …" when it cannot be read).
QCoro::Task<std::optional<QString>> printStored(AppServices &app, QString branchId, QString shiftClosureId);

} // namespace ShiftClosureReceiptPrinting
