#pragma once

#include <functional>
#include <memory>

class Clock;
class ProcessRunner;
class RawSpooler;
class TimerSource;

// The system's raw spooler as this build finds it: winspool on Windows, a CUPS queue fed by
// `lp` elsewhere, following its jobs on the app's timers and clock.
std::unique_ptr<RawSpooler> makeSystemRawSpooler(ProcessRunner &runner, std::function<TimerSource &()> timers,
                                                 const Clock &clock);
