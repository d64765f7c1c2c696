#include "core/services/printing/windows_raw_spooler.h"

#include "core/services/printing/windows_raw_print_io.h"

QCoro::Task<bool> WindowsRawSpooler::printRaw(QString printerName, QByteArray bytes, QString jobFile) {
    Q_UNUSED(jobFile); // the spooler takes the bytes from memory
    co_return printWindowsRaw(printerName, bytes);
}
