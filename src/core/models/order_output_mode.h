#pragma once

#include "core/models/pos_settings.h"

#include <QString>

// Where a branch's sent orders go. The mode is "printer-only", "monitor-only", "both", or the
// older "printer" and "monitor"; without one the monitor switch decides.
namespace OrderOutputMode {

// The mode trimmed and in lower case; when missing or blank "monitor-only" with the monitor on,
// else "printer-only".
QString effective(const POSSettings &settings);
// Kitchen and bar slips are printed unless the monitor alone shows the orders; an unknown mode
// prints, so no order goes unseen.
bool printsSlips(const POSSettings &settings);

} // namespace OrderOutputMode
