#include "core/services/printing/system_printing.h"

#include "core/services/printing/cups_raw_spooler.h"
#include <QtGlobal>
#include "core/services/printing/windows_raw_spooler.h"

std::unique_ptr<RawSpooler> makeSystemRawSpooler(ProcessRunner &runner) {
#ifdef Q_OS_WIN
    Q_UNUSED(runner);
    return std::make_unique<WindowsRawSpooler>();
#else
    return std::make_unique<CupsRawSpooler>(runner);
#endif
}
