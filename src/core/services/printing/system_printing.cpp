/*
 * Chooses the raw spooler at compile time. The Windows one is built without arguments, so the
 * runner, timers and clock matter only to the CUPS one, which follows its jobs with them.
 */
#include "core/services/printing/system_printing.h"

#include "core/services/printing/cups_raw_spooler.h"
#include <QtGlobal>
#include "core/services/printing/windows_raw_spooler.h"

std::unique_ptr<RawSpooler> makeSystemRawSpooler(ProcessRunner &runner, std::function<TimerSource &()> timers,
                                                 const Clock &clock) {
#ifdef Q_OS_WIN
    Q_UNUSED(runner);
    Q_UNUSED(timers);
    Q_UNUSED(clock);
    return std::make_unique<WindowsRawSpooler>();
#else
    return std::make_unique<CupsRawSpooler>(runner, std::move(timers), clock);
#endif
}
