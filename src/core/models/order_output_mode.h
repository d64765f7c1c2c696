#pragma once

#include "core/models/pos_settings.h"

#include <QString>

// Where a branch's sent orders go: "printer-only", "monitor-only", "both", or the older "printer"
// and "monitor"; without one the monitor switch decides. Every reading of the mode is here, each
// with the rule of the screen that reads it.
namespace OrderOutputMode {

// The roads that decide by the mode whether kitchen and bar slips print.
enum class SlipRoad {
    // The order screen's send, way back and pay step: the mode as stored, in any case but not
    // trimmed, and only a missing mode leaves it to the monitor switch, so an empty or padded
    // mode prints.
    orderScreen,
    // The checkout after payment: the mode trimmed and in any case; a missing or blank mode
    // leaves it to the monitor switch.
    afterPayment,
};

// Kitchen and bar slips print on `road` unless the monitor alone shows the orders ("monitor-only"
// or "monitor"); an unknown mode prints, so no order goes unseen.
bool printsSlips(const POSSettings &settings, SlipRoad road);

// The mode trimmed and in lower case; when missing or blank "monitor-only" with the monitor on,
// else "printer-only". The checkout names it in its log.
QString effective(const POSSettings &settings);

// The order screen's monitor indicator: the mode as `effective` reads it is "monitor",
// "monitor-only" or "both". Without settings (still loading, or failed) no monitor.
bool showsMonitor(const POSSettings *settings);

// The kitchen monitor shows its notice instead of the orders: the mode is exactly "printer-only"
// (not "printer", not in another case).
bool monitorSwitchedOff(const POSSettings &settings);

} // namespace OrderOutputMode
