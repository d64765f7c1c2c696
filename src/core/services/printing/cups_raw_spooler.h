#pragma once

#include "core/services/printing/raw_spooler.h"

class ProcessRunner;

// A CUPS queue as the system spooler: the job file goes to `lp` with the raw option, so the
// queue's driver passes the ESC/POS bytes through unchanged.
class CupsRawSpooler final : public RawSpooler {
public:
    explicit CupsRawSpooler(ProcessRunner &runner) : _runner(runner) {}

    QCoro::Task<bool> printRaw(QString printerName, QByteArray bytes, QString jobFile) override;

private:
    ProcessRunner &_runner;
};
