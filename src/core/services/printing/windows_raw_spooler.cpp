/*
 * Prints through the Windows spooler and reports the outcome without a reason. The coroutine
 * awaits nothing, so the whole write runs on the calling thread before the verdict is there.
 */
#include "core/services/printing/windows_raw_spooler.h"

#include "core/services/printing/windows_raw_print_io.h"

QCoro::Task<SpoolerVerdict> WindowsRawSpooler::printRaw(QString printerName, QByteArray bytes, QString jobFile,
                                                        std::shared_ptr<SpoolerWait> job) {
    Q_UNUSED(jobFile); // the spooler takes the bytes from memory
    Q_UNUSED(job);
    co_return printWindowsRaw(printerName, bytes) ? SpoolerVerdict::printed() : SpoolerVerdict::notPrinted({});
}
