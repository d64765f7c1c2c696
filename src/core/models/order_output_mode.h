#pragma once

#include "core/models/pos_settings.h"

#include <QString>

// Where a branch's sent orders go. The mode is "printer-only", "monitor-only", "both", or the
// older "printer" and "monitor"; without one the monitor switch decides.
namespace OrderOutputMode {

// The mode trimmed and in lower case; when missing or blank "monitor-only" with the monitor on,
// else "printer-only".
QString effective(const POSSettings &settings);
// How a slip path reads the mode. After payment it is read as `effective` gives it. The order
// screen's sends read it as stored: not trimmed, and only a missing mode falls back to the
// monitor switch, so an empty or blank mode prints.
enum class ModeReading { effective, asStored };

// Kitchen and bar slips are printed unless the monitor alone shows the orders ("monitor-only" or
// "monitor", in any case); an unknown mode prints, so no order goes unseen.
bool printsSlips(const POSSettings &settings, ModeReading reading = ModeReading::effective);

} // namespace OrderOutputMode
